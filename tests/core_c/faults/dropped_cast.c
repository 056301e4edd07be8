/* A constant given to a u32 parameter without its cast. */
typedef unsigned long u32;
u32 twice(u32 value);
u32 four(void) {
    return twice(2);
}
