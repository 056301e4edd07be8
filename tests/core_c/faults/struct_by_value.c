/* A struct passed by value. */
typedef struct Pair {
    int first;
    int second;
} Pair;
int first_of(Pair pair);
int first(void) {
    Pair pair;
    pair.first = 1;
    pair.second = 2;
    return first_of(pair);
}
