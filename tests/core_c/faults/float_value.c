/* A float, which bcc turns into calls of a float library. */
float half(float value) {
    return value * 0.5f;
}
