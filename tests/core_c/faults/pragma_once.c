/* An include guard that bcc ignores. */
#include "pragma_once.h"
int two(void) {
    return TWO;
}
