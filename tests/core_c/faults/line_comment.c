// A C++ line comment, which is not C89.
int one(void) {
    return 1;
}
