/* A division of signed longs. */
long tenth(long value) {
    return value / 10;
}
