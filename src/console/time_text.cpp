#include "console/time_text.h"

#include "platform/platform.h"

namespace {

void put_word(char* at, uint32_t word) {
    __builtin_memcpy(at, &word, sizeof word);
}

uint16_t half_word_at(const char* bytes) {
    uint16_t half;
    __builtin_memcpy(&half, bytes, sizeof half);
    return half;
}

// The word that word_at reads from the bytes of first followed by those of second.
constexpr uint32_t word_of_halves(uint16_t first, uint16_t second) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return uint32_t{first} << 16 | second;
#else
    return first | uint32_t{second} << 16;
#endif
}

// The text is looked up, not divided out: a division costs more on the PCs
// the program was made for. The hour and the second are two digits; the
// minute, with the colons on either side, four bytes.
constexpr char DIGIT_PAIRS[] = "00010203040506070809101112131415161718192021222324"
                               "25262728293031323334353637383940414243444546474849"
                               "50515253545556575859606162636465666768697071727374"
                               "75767778798081828384858687888990919293949596979899";
constexpr char COLON_MINUTES[] = ":00::01::02::03::04::05::06::07::08::09:"
                                 ":10::11::12::13::14::15::16::17::18::19:"
                                 ":20::21::22::23::24::25::26::27::28::29:"
                                 ":30::31::32::33::34::35::36::37::38::39:"
                                 ":40::41::42::43::44::45::46::47::48::49:"
                                 ":50::51::52::53::54::55::56::57::58::59:";

} // namespace

Text read_time_text() {
    const platform::ClockTime now = platform::get_time();
    uint8_t hour = now.hour;
    uint8_t minute = now.minute;
    uint8_t second = now.second;
    if (now.hundredths >= 50) {
        if (++second == 60) {
            second = 0;
            if (++minute == 60) {
                minute = 0;
                ++hour; // reads 24 in the last half second of a day
            }
        }
    }
    // Stored as the two words that the counted loop compares it by: a word
    // read back from bytes stored one by one waits on the stores.
    Text text;
    text.length = TIME_TEXT_LENGTH;
    const char* hh = DIGIT_PAIRS + 2 * hour;
    const char* colon_mm_colon = COLON_MINUTES + 4 * minute;
    const char* ss = DIGIT_PAIRS + 2 * second;
    put_word(text.bytes, word_of_halves(half_word_at(hh), half_word_at(colon_mm_colon)));
    put_word(text.bytes + 4, word_of_halves(half_word_at(colon_mm_colon + 2), half_word_at(ss)));
    return text;
}
