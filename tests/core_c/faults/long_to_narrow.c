/* A long given to a parameter narrower than a long. */
void put(unsigned char byte);
void put_low(unsigned long word) {
    put(word & 0xFF);
}
