// PCSTATE.COM: the tests' own look at a DOS PC, independent of the
// program's platform layer. One command per run:
//   PCSTATE SAVE file   write the break setting, the vectors of interrupts
//                       00h, 04h, 1Bh, 23h and 24h, the video mode, the BIOS
//                       cursor, the text buffer and the watch counters to file
//   PCSTATE FILL        fill every cell of the screen and park the cursor
//   PCSTATE MARKS       blank the screen, then write a, 00h, b and two 00h
//                       cells on the top row, and "bottom" and, in the last
//                       column, z on the bottom row
//   PCSTATE BREAK       switch DOS's break checking on
//   PCSTATE NOBREAK     switch it off
//   PCSTATE ROWS50      the VGA's 8x8 font: 50 rows
//   PCSTATE PAGE1       show display page 1
//   PCSTATE NOROWS      zero the BIOS's count of rows at 0040:0084, as the
//                       BIOS of a CGA or an MDA leaves it
//   PCSTATE KEYS        put seven keystrokes into the BIOS keyboard buffer
//   PCSTATE BASICKBD    clear the BIOS's flag of an enhanced keyboard
//   PCSTATE WATCH       stay resident, counting reads of handle 0 and
//                       writes to handle 1
//   PCSTATE FAILOUT     the same, and every write to handle 1 meets a device
//                       error that goes to interrupt 24h as DOS would send it
//   PCSTATE FAILIN      the same for every read of handle 0
//   PCSTATE NOFAILOUT   FAILOUT with "fail" not among the allowed answers
//   PCSTATE DIVIDE      WATCH, and the first time query (function 2Ch) after
//                       a write to handle 1 raises interrupt 00h, as a
//                       divide error would
//   PCSTATE OVERFLOW    the same with interrupt 04h
//   PCSTATE HOLDWAIT n  stay resident, and after n lines written to handle 1 hold
//                       the program in its next key poll (interrupt 16h):
//                       create HELD.TXT, then wait until Ctrl+Break or Ctrl+C
//                       reaches the BIOS, and let the poll go on; note the
//                       keystrokes waiting in the BIOS buffer when the
//                       program ends, and where they begin, for SAVE
//   PCSTATE HOLDCOUNT n the same in a count: at the 50th time query in a row
//                       with no key poll or write between
//   PCSTATE CLOCK       stay resident, and answer the time queries (function
//                       2Ch) from a script: from 23:59:56.50, a second on each
//                       time the script's count of reads for the second is
//                       used up, so that a run's counts are 2^24 + 5, 7, 2 and
//                       0 whatever the PC's speed; the second count's second,
//                       23:59:59.50, reads 24:00:00
//   PCSTATE RINGEND     empty the BIOS keyboard buffer with its head and tail
//                       at the ring's last word: the next keys typed wrap
//   PCSTATE TYPE n      stay resident, and once n lines are written to handle 1
//                       put a, Ctrl+C, the Ctrl+Break entry and b into the
//                       BIOS keyboard buffer, as if typed during the count
//                       before the nth line
//   PCSTATE CONSOLE file
//                       ask DOS whether a key waits (function 0Bh, where
//                       every DOS acts on a pending break), then write file
//   PCSTATE RUNWITH n program
//                       run program with exactly n paragraphs of memory
//                       free for it, and end with its exit code
//   PCSTATE NOINPUT program
//                       run program with handle 0 closed, the same way
//   PCSTATE COPROCESSOR file
//                       write whether the BIOS reports an x87 to file
//   PCSTATE CPUMODE file
//                       write whether the processor runs DOS in virtual-8086
//                       mode (under an expanded-memory manager), and its IOPL
//   PCSTATE RUN program file
//                       run program and write its exit code to file
#include <cstdint>

#include "platform/dos/com_start.h"

namespace {

// --- The resident watch: an interrupt 21h hook ------------------------------

constexpr uint8_t FAIL_WRITES = 0x01;
constexpr uint8_t FAIL_READS = 0x02;
constexpr uint8_t DIVIDE_ERROR = 0x04;
constexpr uint8_t OVERFLOW = 0x08;
constexpr uint8_t FAIL_ALLOWED = 0x08;
constexpr uint8_t RETRY_ALLOWED = 0x10;
constexpr uint8_t IGNORE_ALLOWED = 0x20;

} // namespace

// Found again by a later PCSTATE through the interrupt 21h vector: the same
// image, so the same offsets, in the resident copy's segment.
extern "C" {
struct Watch {
    char signature[8];
    uint8_t mode;
    uint8_t allowed;        // AH bits 3 to 5 as the simulated DOS offers them
    uint8_t answer;         // AL as the interrupt 24h handler last left it; FFh before any call
    uint8_t breaks;         // DOS's break setting at the latest counted call; FFh before any
    uint32_t reads;         // function 3Fh on handle 0
    uint32_t ends_of_input; // those that read 0 bytes
    uint32_t writes;        // function 40h on handle 1
    uint16_t largest_read;  // the largest CX asked for
    uint16_t unused2;
    uint32_t critical_calls; // interrupt 24h calls made
    uint16_t previous_offset;
    uint16_t previous_segment;
};
Watch watch = {{'P', 'C', 'S', 'T', 'A', 'T', 'E', '1'}, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
char fault_stack[256];
void watch_entry();
}

// A device error as DOS reports one: AH the kind and the allowed answers,
// DI the error code, then interrupt 24h; "fail" and anything but "ignore"
// end the call with error 53h, "ignore" as if it had been done.
asm(".text\n"
    "watch_entry:\n\t"
    "sti\n\t"
    "cmpb $0x2C, %ah\n\t"
    "jne 1f\n\t"
    "cmpl $0, %cs:watch+20\n\t"
    "je 9f\n\t"
    "testb $0x0C, %cs:watch+8\n\t"
    "jz 9f\n\t"
    // As in a fault inside DOS: its own segments and stack.
    "movw %cs, %ax\n\t"
    "movw %ax, %ds\n\t"
    "movw %ax, %es\n\t"
    "movw %ax, %ss\n\t"
    "movl $fault_stack+256, %esp\n\t"
    "testb $0x04, watch+8\n\t"
    "jz 0f\n\t"
    "int $0x00\n"
    "0:\n\t"
    "int $0x04\n"
    "1:\n\t"
    "cmpb $0x40, %ah\n\t"
    "jne 3f\n\t"
    "cmpw $1, %bx\n\t"
    "jne 9f\n\t"
    "addl $1, %cs:watch+20\n\t"
    "callw 2f\n\t"
    "testb $1, %cs:watch+8\n\t"
    "jz 9f\n\t"
    "pushw %di\n\t"
    "movw $0x000A, %di\n\t" // write fault
    "movb $0x01, %ah\n\t"
    "jmp 5f\n"
    "3:\n\t"
    "cmpb $0x3F, %ah\n\t"
    "jne 9f\n\t"
    "cmpw $0, %bx\n\t"
    "jne 9f\n\t"
    "addl $1, %cs:watch+12\n\t"
    "callw 2f\n\t"
    "cmpw %cx, %cs:watch+24\n\t"
    "jae 4f\n\t"
    "movw %cx, %cs:watch+24\n"
    "4:\n\t"
    "testb $2, %cs:watch+8\n\t"
    "jnz 6f\n\t"
    "pushfw\n\t"
    "lcallw *%cs:watch+32\n\t"
    "jc 8f\n\t"
    "testw %ax, %ax\n\t"
    "jnz 8f\n\t"
    "addl $1, %cs:watch+16\n"
    "8:\n\t"
    "lretw $2\n" // DOS's carry flag goes back to the caller
    "6:\n\t"
    "pushw %di\n\t"
    "movw $0x000B, %di\n\t" // read fault
    "movb $0x00, %ah\n"
    "5:\n\t"
    "orb %cs:watch+9, %ah\n\t"
    "orb $0x80, %ah\n\t"
    "addl $1, %cs:watch+28\n\t"
    "pushw %bp\n\t"
    "pushw %si\n\t"
    "int $0x24\n\t"
    "popw %si\n\t"
    "popw %bp\n\t"
    "popw %di\n\t"
    "movb %al, %cs:watch+10\n\t"
    "cmpb $0, %al\n\t"
    "jne 7f\n\t"
    "movw %cx, %ax\n\t"
    "clc\n\t"
    "lretw $2\n"
    "7:\n\t"
    "movw $0x0053, %ax\n\t"
    "stc\n\t"
    "lretw $2\n"
    "9:\n\t"
    "ljmpw *%cs:watch+32\n"
    // Notes DOS's break setting, asking the DOS under this hook.
    "2:\n\t"
    "pushw %ax\n\t"
    "pushw %dx\n\t"
    "movw $0x3300, %ax\n\t"
    "pushfw\n\t"
    "lcallw *%cs:watch+32\n\t"
    "movb %dl, %cs:watch+11\n\t"
    "popw %dx\n\t"
    "popw %ax\n\t"
    "retw\n");

static_assert(__builtin_offsetof(Watch, mode) == 8 && __builtin_offsetof(Watch, allowed) == 9 &&
                  __builtin_offsetof(Watch, answer) == 10 &&
                  __builtin_offsetof(Watch, breaks) == 11 &&
                  __builtin_offsetof(Watch, reads) == 12 &&
                  __builtin_offsetof(Watch, ends_of_input) == 16 &&
                  __builtin_offsetof(Watch, writes) == 20 &&
                  __builtin_offsetof(Watch, largest_read) == 24 &&
                  __builtin_offsetof(Watch, critical_calls) == 28 &&
                  __builtin_offsetof(Watch, previous_offset) == 32,
              "the offsets that watch_entry uses");

// --- The resident clock: an interrupt 21h hook ------------------------------

extern "C" {
struct ScriptedSecond {
    uint32_t reads;  // time queries that find this second
    uint16_t cx, dx; // the time as function 2Ch gives it: CH hour, CL minute, DH second
};
struct Clock {
    uint32_t reads_left; // of the second now
    uint16_t next;       // offset of the next second's ScriptedSecond
    uint16_t unused;
    uint16_t cx, dx; // the second now
    uint16_t previous_offset;
    uint16_t previous_segment;
};
constexpr uint32_t SCRIPTED_COUNTS[] = {(uint32_t{1} << 24) + 5, 7, 2, 0};
ScriptedSecond script[2 + 2 * sizeof SCRIPTED_COUNTS / sizeof SCRIPTED_COUNTS[0]];
Clock scripted_clock;
void clock21_entry();
}

asm(".text\n"
    "clock21_entry:\n\t"
    "cmpb $0x2C, %ah\n\t"
    "jne 9f\n\t"
    "cmpl $0, %cs:scripted_clock\n\t"
    "jne 1f\n\t"
    "pushl %eax\n\t"
    "pushw %si\n\t"
    "movw %cs:scripted_clock+4, %si\n\t"
    "addw $8, %cs:scripted_clock+4\n\t"
    "movl %cs:(%si), %eax\n\t"
    "movl %eax, %cs:scripted_clock\n\t"
    "movl %cs:4(%si), %eax\n\t"
    "movl %eax, %cs:scripted_clock+8\n\t"
    "popw %si\n\t"
    "popl %eax\n"
    "1:\n\t"
    "decl %cs:scripted_clock\n\t"
    "movw %cs:scripted_clock+8, %cx\n\t"
    "movw %cs:scripted_clock+10, %dx\n\t"
    "movb $0, %al\n\t"
    "iretw\n"
    "9:\n\t"
    "ljmpw *%cs:scripted_clock+12\n");

static_assert(sizeof(ScriptedSecond) == 8 && __builtin_offsetof(Clock, next) == 4 &&
                  __builtin_offsetof(Clock, cx) == 8 && __builtin_offsetof(Clock, dx) == 10 &&
                  __builtin_offsetof(Clock, previous_offset) == 12,
              "the offsets that clock21_entry uses");

// --- The resident hold: interrupt 21h and 16h hooks ---------------------------

constexpr uint8_t HOLD_IN_WAIT = 1;
constexpr uint8_t HOLD_IN_COUNT = 2;
constexpr uint8_t TYPE_AFTER_LINES = 3;
constexpr uint16_t TIME_QUERIES_IN_A_COUNT = 50;

extern "C" {
struct Hold {
    uint8_t phase;        // HOLD_IN_WAIT, HOLD_IN_COUNT or TYPE_AFTER_LINES
    uint8_t done;         // the one hold is over
    uint16_t after_lines; // hold once this many lines are written to handle 1
    uint16_t lines;
    uint16_t time_queries; // function 2Ch calls since the latest key poll or write
    uint16_t previous21_offset;
    uint16_t previous21_segment;
    uint16_t previous16_offset;
    uint16_t previous16_segment;
    uint16_t left_bytes; // of left: the keyboard buffer as the program ended
    uint16_t left[16];
    uint16_t left_head; // the buffer's head as the program ended
};
Hold hold;
char held_file[] = "HELD.TXT";
void hold21_entry();
void hold16_entry();
}

// The hold runs on the program's stack, in its call; DOS is not busy then,
// so the hold can create its file through the DOS under the hook.
asm(".text\n"
    "hold21_entry:\n\t"
    "cmpb $0x4C, %ah\n\t"
    "jne 2f\n\t"
    "callw note_keys_left\n\t"
    "jmp 9f\n"
    "2:\n\t"
    "cmpb $0x40, %ah\n\t"
    "jne 1f\n\t"
    "cmpw $1, %bx\n\t"
    "jne 9f\n\t"
    "movw $0, %cs:hold+6\n\t" // a count is over
    "jcxz 9f\n\t"
    "pushw %si\n\t"
    "movw %dx, %si\n\t"
    "addw %cx, %si\n\t"
    "cmpb $0x0A, -1(%si)\n\t" // a write that ends a line
    "popw %si\n\t"
    "jne 9f\n\t"
    "incw %cs:hold+4\n\t"
    "cmpb $3, %cs:hold\n\t"
    "jne 9f\n\t"
    "callw hold_here\n\t"
    "jmp 9f\n"
    "1:\n\t"
    "cmpb $0x2C, %ah\n\t"
    "jne 9f\n\t"
    "incw %cs:hold+6\n\t"
    "cmpb $2, %cs:hold\n\t" // in a count
    "jne 9f\n\t"
    "cmpw $50, %cs:hold+6\n\t"
    "jb 9f\n\t"
    "callw hold_here\n"
    "9:\n\t"
    "ljmpw *%cs:hold+8\n"

    "hold16_entry:\n\t"
    "movw $0, %cs:hold+6\n\t"
    "cmpb $1, %cs:hold\n\t"
    "jne 8f\n\t"
    "callw hold_here\n"
    "8:\n\t"
    "ljmpw *%cs:hold+12\n"

    // The keystrokes in the BIOS buffer, from its head to its tail.
    "note_keys_left:\n\t"
    "pushw %ax\n\t"
    "pushw %si\n\t"
    "pushw %di\n\t"
    "pushw %ds\n\t"
    "movw $0x40, %ax\n\t"
    "movw %ax, %ds\n\t"
    "movw 0x1A, %si\n\t"
    "movw %si, %cs:hold+50\n\t"
    "xorw %di, %di\n"
    "1:\n\t"
    "cmpw 0x1C, %si\n\t"
    "je 2f\n\t"
    "cmpw $32, %di\n\t"
    "jae 2f\n\t"
    "movw (%si), %ax\n\t"
    "movw %ax, %cs:hold+18(%di)\n\t"
    "addw $2, %di\n\t"
    "addw $2, %si\n\t"
    "cmpw 0x82, %si\n\t"
    "jne 1b\n\t"
    "movw 0x80, %si\n\t"
    "jmp 1b\n"
    "2:\n\t"
    "movw %di, %cs:hold+16\n\t"
    "popw %ds\n\t"
    "popw %di\n\t"
    "popw %si\n\t"
    "popw %ax\n\t"
    "retw\n"

    "hold_here:\n\t"
    "cmpb $0, %cs:hold+1\n\t"
    "jne 7f\n\t"
    "pushw %ax\n\t"
    "movw %cs:hold+4, %ax\n\t"
    "cmpw %cs:hold+2, %ax\n\t"
    "jb 6f\n\t"
    "movb $1, %cs:hold+1\n\t"
    "pushw %bx\n\t"
    "pushw %cx\n\t"
    "pushw %dx\n\t"
    "pushw %ds\n\t"
    "pushw %es\n\t"
    "pushw %si\n\t"
    "movw %cs, %ax\n\t"
    "movw %ax, %ds\n\t"
    "movw $0x40, %ax\n\t"
    "movw %ax, %es\n\t"
    "cmpb $3, %cs:hold\n\t"
    "jne 1f\n\t"
    // Typing instead of holding: the keys go in at the buffer's tail.
    "movw $typed_keys, %si\n\t"
    "movw $typed_keys_end, %cx\n"
    "2:\n\t"
    "movw (%si), %ax\n\t"
    "movw %es:0x1C, %bx\n\t"
    "movw %ax, %es:(%bx)\n\t"
    "addw $2, %bx\n\t"
    "cmpw %es:0x82, %bx\n\t"
    "jne 0f\n\t"
    "movw %es:0x80, %bx\n"
    "0:\n\t"
    "movw %bx, %es:0x1C\n\t"
    "addw $2, %si\n\t"
    "cmpw %cx, %si\n\t"
    "jne 2b\n\t"
    "jmp 3f\n"
    "1:\n\t"
    "andb $0x7F, %es:0x71\n\t" // the BIOS's Ctrl+Break flag
    "movw $0x3C00, %ax\n\t"
    "xorw %cx, %cx\n\t"
    "movw $held_file, %dx\n\t"
    "pushfw\n\t"
    "lcallw *%cs:hold+8\n\t"
    "jc 5f\n\t"
    "movw %ax, %bx\n\t"
    "movw $0x3E00, %ax\n\t"
    "pushfw\n\t"
    "lcallw *%cs:hold+8\n"
    "5:\n\t"
    "sti\n"
    "4:\n\t"
    "testb $0x80, %es:0x71\n\t"
    "jnz 3f\n\t"
    "movw %es:0x1C, %bx\n\t" // the keyboard buffer's tail
    "cmpw %es:0x1A, %bx\n\t" // and head
    "je 4b\n\t"
    "cmpw %es:0x80, %bx\n\t"
    "jne 0f\n\t"
    "movw %es:0x82, %bx\n"
    "0:\n\t"
    "cmpb $0x03, %es:-2(%bx)\n\t" // the latest keystroke a Ctrl+C?
    "jne 4b\n"
    "3:\n\t"
    "popw %si\n\t"
    "popw %es\n\t"
    "popw %ds\n\t"
    "popw %dx\n\t"
    "popw %cx\n\t"
    "popw %bx\n"
    "6:\n\t"
    "popw %ax\n"
    "7:\n\t"
    "retw\n"
    // a, Ctrl+C, the entry of Ctrl+Break and b.
    "typed_keys:\n\t"
    ".word 0x1E61, 0x2E03, 0x0000, 0x3062\n"
    "typed_keys_end:\n");

static_assert(__builtin_offsetof(Hold, done) == 1 && __builtin_offsetof(Hold, after_lines) == 2 &&
                  __builtin_offsetof(Hold, lines) == 4 &&
                  __builtin_offsetof(Hold, time_queries) == 6 &&
                  __builtin_offsetof(Hold, previous21_offset) == 8 &&
                  __builtin_offsetof(Hold, previous16_offset) == 12 &&
                  __builtin_offsetof(Hold, left_bytes) == 16 &&
                  __builtin_offsetof(Hold, left) == 18 && sizeof(Hold::left) == 32 &&
                  __builtin_offsetof(Hold, left_head) == 50 && HOLD_IN_WAIT == 1 &&
                  HOLD_IN_COUNT == 2 && TYPE_AFTER_LINES == 3 && TIME_QUERIES_IN_A_COUNT == 50,
              "the offsets and values that the hold's code uses");

extern "C" char __stack_top[];

namespace {

// --- DOS, the BIOS and far memory --------------------------------------------

uint8_t peek(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("pushw %%es\n\tmovw %%cx, %%es\n\tmovb %%es:(%%bx), %%al\n\tpopw %%es"
                 : "=a"(value)
                 : "c"(segment), "b"(offset));
    return value;
}

uint16_t peek_word(uint16_t segment, uint16_t offset) {
    return static_cast<uint16_t>(peek(segment, offset) | peek(segment, offset + 1) << 8);
}

void poke(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("pushw %%es\n\tmovw %%cx, %%es\n\tmovb %%al, %%es:(%%bx)\n\tpopw %%es"
                 :
                 : "c"(segment), "b"(offset), "a"(value)
                 : "memory");
}

uint16_t own_segment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

uint16_t offset_of(const void* object) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(object));
}

[[noreturn]] void exit_with(uint8_t code) {
    asm volatile("int $0x21" : : "a"(uint16_t(0x4C00 | code)));
    __builtin_unreachable();
}

void video(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
                 :
                 : "cc", "memory");
}

struct Screen {
    uint8_t mode;
    uint16_t columns;
    uint8_t rows;
    uint8_t page;
    uint16_t segment;
    uint16_t page_start;
};

Screen screen() {
    Screen s;
    s.mode = peek(0x40, 0x49);
    s.columns = peek_word(0x40, 0x4A);
    s.rows = peek(0x40, 0x84) != 0 ? static_cast<uint8_t>(peek(0x40, 0x84) + 1) : 25;
    s.page = peek(0x40, 0x62);
    s.segment = s.mode == 7 ? 0xB000 : 0xB800;
    s.page_start = peek_word(0x40, 0x4E);
    return s;
}

uint16_t cell_offset(const Screen& s, uint16_t row, uint16_t column) {
    return static_cast<uint16_t>(s.page_start + (row * s.columns + column) * 2);
}

// --- The dump file -----------------------------------------------------------

char out[8192];
uint16_t out_length;

void put(char c) {
    if (out_length < sizeof out) out[out_length++] = c;
}
void put(const char* text) {
    while (*text != 0) put(*text++);
}
void put_decimal(uint32_t value) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) put(digits[--n]);
}
void put_hex(uint16_t value, int digits) {
    while (digits-- > 0) put("0123456789ABCDEF"[(value >> (4 * digits)) & 0xF]);
}
void end_line() {
    put("\r\n");
}

void put_vector(const char* name, uint8_t number) {
    put(name);
    put(' ');
    put_hex(peek_word(0, number * 4 + 2), 4);
    put(':');
    put_hex(peek_word(0, number * 4), 4);
    end_line();
}

const Watch* resident_watch() {
    const uint16_t segment = peek_word(0, 0x21 * 4 + 2);
    if (peek_word(0, 0x21 * 4) != offset_of(reinterpret_cast<const void*>(&watch_entry)))
        return nullptr;
    for (unsigned i = 0; i < sizeof watch.signature; ++i)
        if (peek(segment, static_cast<uint16_t>(offset_of(&watch) + i)) != watch.signature[i])
            return nullptr;
    static Watch copy;
    for (unsigned i = 0; i < sizeof copy; ++i)
        reinterpret_cast<uint8_t*>(&copy)[i] =
            peek(segment, static_cast<uint16_t>(offset_of(&watch) + i));
    return &copy;
}

void write_file(const char* name) {
    uint16_t ax = 0x3C00;
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "c"(0), "d"(offset_of(name)) : "memory");
    if (failed) exit_with(2);
    const uint16_t handle = ax;
    ax = 0x4000;
    asm volatile("int $0x21"
                 : "+a"(ax), "=@ccc"(failed)
                 : "b"(handle), "c"(out_length), "d"(offset_of(out))
                 : "memory");
    if (failed || ax != out_length) exit_with(3);
    ax = 0x3E00;
    asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "cc");
}

// The BIOS keyboard buffer: a ring of words between the offsets at 80h and
// 82h of the BIOS data area, from the head at 1Ah to the tail at 1Ch.
uint16_t keys_waiting() {
    const uint16_t start = peek_word(0x40, 0x80);
    const uint16_t end = peek_word(0x40, 0x82);
    const uint16_t head = peek_word(0x40, 0x1A);
    const uint16_t tail = peek_word(0x40, 0x1C);
    return static_cast<uint16_t>((tail >= head ? tail - head : end - start - (head - tail)) / 2);
}

// a, Enter, Esc, Ctrl+C, the entry of Ctrl+Break, F1 and the grey Up key.
void put_keys() {
    static const uint16_t keys[] = {0x1E61, 0x1C0D, 0x011B, 0x2E03, 0x0000, 0x3B00, 0x48E0};
    asm volatile("cli");
    for (const uint16_t key : keys) {
        uint16_t tail = peek_word(0x40, 0x1C);
        poke(0x40, tail, static_cast<uint8_t>(key));
        poke(0x40, static_cast<uint16_t>(tail + 1), static_cast<uint8_t>(key >> 8));
        tail = static_cast<uint16_t>(tail + 2);
        if (tail == peek_word(0x40, 0x82)) tail = peek_word(0x40, 0x80);
        poke(0x40, 0x1C, static_cast<uint8_t>(tail));
        poke(0x40, 0x1D, static_cast<uint8_t>(tail >> 8));
    }
    asm volatile("sti");
}

void empty_ring_at_its_end() {
    const uint16_t last = static_cast<uint16_t>(peek_word(0x40, 0x82) - 2);
    asm volatile("cli");
    static const uint16_t head_and_tail[] = {0x1A, 0x1C};
    for (const uint16_t at : head_and_tail) {
        poke(0x40, at, static_cast<uint8_t>(last));
        poke(0x40, static_cast<uint16_t>(at + 1), static_cast<uint8_t>(last >> 8));
    }
    asm volatile("sti");
}

void save(const char* file) {
    uint16_t dx;
    uint16_t ax = 0x3300;
    asm volatile("int $0x21" : "+a"(ax), "=d"(dx) : : "cc");
    put("break ");
    put_decimal(dx & 0xFF);
    end_line();
    put_vector("int00", 0x00);
    put_vector("int04", 0x04);
    put_vector("int1B", 0x1B);
    put_vector("int23", 0x23);
    put_vector("int24", 0x24);

    const Screen s = screen();
    put("mode ");
    put_decimal(s.mode);
    put(" columns ");
    put_decimal(s.columns);
    put(" rows ");
    put_decimal(s.rows);
    put(" page ");
    put_decimal(s.page);
    end_line();
    const uint16_t cursor = peek_word(0x40, static_cast<uint16_t>(0x50 + 2 * s.page));
    put("cursor ");
    put_decimal(cursor >> 8);
    put(' ');
    put_decimal(cursor & 0xFF);
    end_line();

    put("keys ");
    put_decimal(keys_waiting());
    end_line();
    put("keystrokes");
    for (uint16_t at = peek_word(0x40, 0x1A); at != peek_word(0x40, 0x1C);) {
        put(' ');
        put_hex(peek_word(0x40, at), 4);
        at =
            static_cast<uint16_t>(at + 2 == peek_word(0x40, 0x82) ? peek_word(0x40, 0x80) : at + 2);
    }
    end_line();

    if (peek_word(0, 0x21 * 4) == offset_of(reinterpret_cast<const void*>(&hold21_entry))) {
        const uint16_t segment = peek_word(0, 0x21 * 4 + 2);
        const uint16_t left = static_cast<uint16_t>(offset_of(&hold) + 18);
        const uint16_t left_bytes =
            peek_word(segment, static_cast<uint16_t>(offset_of(&hold) + 16));
        put("left at exit");
        for (uint16_t at = 0; at < left_bytes; at = static_cast<uint16_t>(at + 2)) {
            put(' ');
            put_hex(peek_word(segment, static_cast<uint16_t>(left + at)), 4);
        }
        end_line();
        put("ring ");
        put_hex(peek_word(0x40, 0x80), 4);
        put(' ');
        put_hex(peek_word(0x40, 0x82), 4);
        put(" head at exit ");
        put_hex(peek_word(segment, static_cast<uint16_t>(offset_of(&hold) + 50)), 4);
        end_line();
    }

    if (const Watch* w = resident_watch()) {
        put("watch reads ");
        put_decimal(w->reads);
        put(" ends ");
        put_decimal(w->ends_of_input);
        put(" largest ");
        put_decimal(w->largest_read);
        put(" writes ");
        put_decimal(w->writes);
        put(" critical ");
        put_decimal(w->critical_calls);
        put(" answer ");
        put_decimal(w->answer);
        put(" checking ");
        put_decimal(w->breaks);
        end_line();
    }

    put("screen");
    end_line();
    for (uint16_t row = 0; row < s.rows; ++row) {
        for (uint16_t column = 0; column < s.columns; ++column)
            put(static_cast<char>(peek(s.segment, cell_offset(s, row, column))));
        end_line();
    }
    put("attributes");
    end_line();
    for (uint16_t row = 0; row < s.rows; ++row) {
        for (uint16_t column = 0; column < s.columns; ++column)
            put_hex(peek(s.segment, static_cast<uint16_t>(cell_offset(s, row, column) + 1)), 2);
        end_line();
    }
    write_file(file);
}

// Something other than blanks in a colour other than 07h, so that what the
// program clears, writes and leaves alone can all be told apart.
void fill() {
    const Screen s = screen();
    for (uint16_t row = 0; row < s.rows; ++row)
        for (uint16_t column = 0; column < s.columns; ++column) {
            const uint16_t at = cell_offset(s, row, column);
            poke(s.segment, at, static_cast<uint8_t>('a' + (row + column) % 26));
            poke(s.segment, static_cast<uint16_t>(at + 1), 0x1E);
        }
    video(0x0200, static_cast<uint16_t>(s.page << 8), 0, 0x0C28); // row 12, column 40
}

// Cells that a reader of the screen could get wrong: a cell of 00h within a
// row and at its end, and the bottom row's first and last columns.
void marks() {
    const Screen s = screen();
    for (uint16_t row = 0; row < s.rows; ++row)
        for (uint16_t column = 0; column < s.columns; ++column) {
            const uint16_t at = cell_offset(s, row, column);
            poke(s.segment, at, ' ');
            poke(s.segment, static_cast<uint16_t>(at + 1), 0x07);
        }
    const char top[] = {'a', 0, 'b', 0, 0};
    for (uint16_t column = 0; column < sizeof top; ++column)
        poke(s.segment, cell_offset(s, 0, column), static_cast<uint8_t>(top[column]));
    const uint16_t bottom = static_cast<uint16_t>(s.rows - 1);
    const char word[] = "bottom";
    for (uint16_t column = 0; column < sizeof word - 1; ++column)
        poke(s.segment, cell_offset(s, bottom, column), static_cast<uint8_t>(word[column]));
    poke(s.segment, cell_offset(s, bottom, static_cast<uint16_t>(s.columns - 1)), 'z');
}

[[noreturn]] void stay_resident(uint8_t mode, uint8_t allowed) {
    watch.mode = mode;
    watch.allowed = allowed;
    watch.previous_offset = peek_word(0, 0x21 * 4);
    watch.previous_segment = peek_word(0, 0x21 * 4 + 2);
    const uint16_t ax = 0x2521;
    asm volatile("int $0x21"
                 :
                 : "a"(ax), "d"(offset_of(reinterpret_cast<const void*>(&watch_entry)))
                 : "cc");
    const uint16_t paragraphs = static_cast<uint16_t>((offset_of(__stack_top) + 15) >> 4);
    asm volatile("int $0x21" : : "a"(uint16_t{0x3100}), "d"(paragraphs));
    __builtin_unreachable();
}

void set_vector(uint8_t number, void (*handler)()) {
    asm volatile("int $0x21"
                 :
                 : "a"(uint16_t(0x2500 | number)),
                   "d"(offset_of(reinterpret_cast<const void*>(handler)))
                 : "cc");
}

// A sample's second begins with the query that ends the wait and the one
// that marks it, then holds the count's queries; the query that ends the
// count begins a second of two, the second of them marking the next wait.
// The first second is the first wait's mark; the last lasts. Each second
// is at 50 hundredths: its text reads the next one.
[[noreturn]] void stay_resident_clocked() {
    constexpr uint16_t SAMPLES = sizeof SCRIPTED_COUNTS / sizeof SCRIPTED_COUNTS[0];
    constexpr uint32_t START = (23 * 60 + 59) * 60 + 56;
    for (uint16_t second = 0; second < sizeof script / sizeof script[0]; ++second) {
        const uint16_t sample = static_cast<uint16_t>((second - 1) / 2);
        uint32_t reads = 2;
        if (second == 0)
            reads = 1;
        else if (sample >= SAMPLES)
            reads = 0xFFFFFFFF;
        else if (second % 2 == 1)
            reads = SCRIPTED_COUNTS[sample] + 2;
        const uint32_t time = (START + second) % (24 * 3600);
        script[second] =
            ScriptedSecond{reads, static_cast<uint16_t>(time / 3600 << 8 | time / 60 % 60),
                           static_cast<uint16_t>(time % 60 << 8 | 50)};
    }
    scripted_clock.next = offset_of(script);
    scripted_clock.previous_offset = peek_word(0, 0x21 * 4);
    scripted_clock.previous_segment = peek_word(0, 0x21 * 4 + 2);
    set_vector(0x21, clock21_entry);
    const uint16_t paragraphs = static_cast<uint16_t>((offset_of(__stack_top) + 15) >> 4);
    asm volatile("int $0x21" : : "a"(uint16_t{0x3100}), "d"(paragraphs));
    __builtin_unreachable();
}

[[noreturn]] void stay_resident_holding(uint8_t phase, uint16_t after_lines) {
    hold = Hold{phase,
                0,
                after_lines,
                0,
                0,
                peek_word(0, 0x21 * 4),
                peek_word(0, 0x21 * 4 + 2),
                peek_word(0, 0x16 * 4),
                peek_word(0, 0x16 * 4 + 2),
                0,
                {},
                0};
    set_vector(0x21, hold21_entry);
    set_vector(0x16, hold16_entry);
    const uint16_t paragraphs = static_cast<uint16_t>((offset_of(__stack_top) + 15) >> 4);
    asm volatile("int $0x21" : : "a"(uint16_t{0x3100}), "d"(paragraphs));
    __builtin_unreachable();
}

// --- A program run with a given amount of memory ---------------------------------

// DOS function 48h: the segment of a new block, or 0 with the largest free
// block's size in largest.
uint16_t allocate(uint16_t paragraphs, uint16_t& largest) {
    uint16_t ax = 0x4800;
    uint16_t bx = paragraphs;
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "+b"(bx), "=@ccc"(failed));
    largest = bx;
    return failed ? 0 : ax;
}

void free_block(uint16_t segment) {
    asm volatile("pushw %%es\n\tmovw %%bx, %%es\n\tint $0x21\n\tpopw %%es"
                 :
                 : "a"(uint16_t{0x4900}), "b"(segment)
                 : "cc");
}

void shrink_own_block(uint16_t paragraphs) {
    asm volatile("int $0x21" : : "a"(uint16_t{0x4A00}), "b"(paragraphs) : "cc"); // ES is the PSP
}

struct ExecBlock {
    uint16_t environment; // 0: a copy of this program's
    uint16_t tail_offset, tail_segment;
    uint16_t fcb1_offset, fcb1_segment;
    uint16_t fcb2_offset, fcb2_segment;
};
ExecBlock exec_block;
const char empty_tail[] = {0, '\r'};
extern "C" {
uint32_t stack_across_exec;
}

// DOS function 4Bh; DOS 2 keeps no register but CS and IP across it.
bool run_program(const char* name) {
    const uint16_t segment = own_segment();
    exec_block = ExecBlock{0, offset_of(empty_tail), segment, 0x5C, segment, 0x6C, segment};
    uint16_t ax = 0x4B00;
    uint16_t bx = offset_of(&exec_block);
    uint16_t dx = offset_of(name);
    uint8_t failed;
    asm volatile("pushl %%ebp\n\t"
                 "pushw %%es\n\t"
                 "movl %%esp, %%cs:stack_across_exec\n\t"
                 "int $0x21\n\t"
                 "movw %%cs, %%bp\n\t"
                 "movw %%bp, %%ds\n\t"
                 "movw %%bp, %%ss\n\t"
                 "movl %%cs:stack_across_exec, %%esp\n\t"
                 "popw %%es\n\t"
                 "popl %%ebp\n\t"
                 "setc %%cl"
                 : "+a"(ax), "+b"(bx), "+d"(dx), "=c"(failed)
                 :
                 : "esi", "edi", "memory", "cc");
    return failed == 0;
}

uint8_t exit_code_of_child() {
    uint16_t ax = 0x4D00;
    asm volatile("int $0x21" : "+a"(ax) : : "cc");
    return static_cast<uint8_t>(ax);
}

// The free memory is laid out so that DOS gives the program exactly
// paragraphs: a small hole low down takes the copy of the environment that
// DOS makes first, a filler takes the rest but the top block, and the
// program, a .COM, gets the largest free block.
[[noreturn]] void run_with(uint16_t paragraphs, const char* program) {
    constexpr uint16_t ENVIRONMENT_HOLE = 64;
    shrink_own_block(static_cast<uint16_t>((offset_of(__stack_top) + 15) >> 4));
    uint16_t largest;
    const uint16_t hole = allocate(ENVIRONMENT_HOLE, largest);
    allocate(0xFFFF, largest);
    if (hole == 0 || largest <= paragraphs + 1) exit_with(4);
    const uint16_t filler = allocate(static_cast<uint16_t>(largest - paragraphs - 1), largest);
    if (filler == 0) exit_with(4);
    free_block(hole);
    if (!run_program(program)) exit_with(5);
    free_block(filler);
    exit_with(exit_code_of_child());
}

[[noreturn]] void run_without_input(const char* program) {
    shrink_own_block(static_cast<uint16_t>((offset_of(__stack_top) + 15) >> 4));
    asm volatile("int $0x21" : : "a"(uint16_t{0x3E00}), "b"(uint16_t{0}) : "cc");
    if (!run_program(program)) exit_with(5);
    exit_with(exit_code_of_child());
}

// Bit 1 of the BIOS's equipment word (interrupt 11h). An x87 instruction
// would tell too, but without a coprocessor it may trap, and nothing here
// could go on from that.
bool coprocessor_reported() {
    uint16_t equipment;
    asm volatile("int $0x11" : "=a"(equipment));
    return (equipment & 0x0002) != 0;
}

// The machine status word's PE bit, which SMSW reads in any mode: set when
// DOS runs in virtual-8086 mode. The IOPL is FLAGS bits 12-13.
void put_processor_mode() {
    uint16_t status;
    uint16_t flags;
    asm volatile("smsw %0" : "=r"(status));
    asm volatile("pushfw\n\tpopw %0" : "=r"(flags));
    put((status & 1) != 0 ? "virtual-8086 iopl " : "real iopl ");
    put_decimal((flags >> 12) & 3);
    end_line();
}

[[noreturn]] void run_and_note_exit_code(const char* program, const char* file) {
    shrink_own_block(static_cast<uint16_t>((offset_of(__stack_top) + 15) >> 4));
    if (!run_program(program)) exit_with(5);
    put("exit ");
    put_decimal(exit_code_of_child());
    end_line();
    write_file(file);
    exit_with(0);
}

uint16_t decimal(const char* word) {
    uint16_t value = 0;
    for (; *word >= '0' && *word <= '9'; ++word)
        value = static_cast<uint16_t>(value * 10 + (*word - '0'));
    return value;
}

// --- The command line ----------------------------------------------------------

char words[3][64];

void split_command_line() {
    const uint16_t segment = own_segment();
    const uint8_t length = peek(segment, 0x80);
    int word = -1;
    int at = 0;
    bool in_word = false;
    for (uint16_t i = 0; i < length; ++i) {
        const char c = static_cast<char>(peek(segment, static_cast<uint16_t>(0x81 + i)));
        if (c == ' ' || c == '\t' || c == '\r') {
            in_word = false;
            continue;
        }
        if (!in_word) {
            in_word = true;
            if (++word == 3) return;
            at = 0;
        }
        if (at < 63) words[word][at++] = c;
    }
}

bool is(const char* word, const char* name) {
    while (*word != 0 && *word == *name) ++word, ++name;
    return *word == *name;
}

} // namespace

void com_main() {
    split_command_line();
    const char* command = words[0];
    constexpr uint8_t ALL_ANSWERS = FAIL_ALLOWED | RETRY_ALLOWED | IGNORE_ALLOWED;
    if (is(command, "SAVE") && words[1][0] != 0)
        save(words[1]);
    else if (is(command, "FILL"))
        fill();
    else if (is(command, "MARKS"))
        marks();
    else if (is(command, "BREAK") || is(command, "NOBREAK"))
        asm volatile("int $0x21"
                     :
                     : "a"(uint16_t{0x3301}), "d"(uint16_t{is(command, "BREAK")})
                     : "cc");
    else if (is(command, "HOLDWAIT") && words[1][0] != 0)
        stay_resident_holding(HOLD_IN_WAIT, decimal(words[1]));
    else if (is(command, "HOLDCOUNT") && words[1][0] != 0)
        stay_resident_holding(HOLD_IN_COUNT, decimal(words[1]));
    else if (is(command, "CLOCK"))
        stay_resident_clocked();
    else if (is(command, "TYPE") && words[1][0] != 0)
        stay_resident_holding(TYPE_AFTER_LINES, decimal(words[1]));
    else if (is(command, "CONSOLE") && words[1][0] != 0) {
        asm volatile("int $0x21" : : "a"(uint16_t{0x0B00}) : "cc");
        put("console asked");
        end_line();
        write_file(words[1]);
    } else if (is(command, "ROWS50"))
        video(0x1112, 0, 0, 0);
    else if (is(command, "PAGE1"))
        video(0x0501, 0, 0, 0);
    else if (is(command, "NOROWS"))
        poke(0x40, 0x84, 0);
    else if (is(command, "KEYS"))
        put_keys();
    else if (is(command, "RINGEND"))
        empty_ring_at_its_end();
    else if (is(command, "BASICKBD"))
        poke(0x40, 0x96, static_cast<uint8_t>(peek(0x40, 0x96) & ~0x10));
    else if (is(command, "WATCH"))
        stay_resident(0, ALL_ANSWERS);
    else if (is(command, "FAILOUT"))
        stay_resident(FAIL_WRITES, ALL_ANSWERS);
    else if (is(command, "FAILIN"))
        stay_resident(FAIL_READS, ALL_ANSWERS);
    else if (is(command, "NOFAILOUT"))
        stay_resident(FAIL_WRITES, RETRY_ALLOWED | IGNORE_ALLOWED);
    else if (is(command, "DIVIDE"))
        stay_resident(DIVIDE_ERROR, ALL_ANSWERS);
    else if (is(command, "OVERFLOW"))
        stay_resident(OVERFLOW, ALL_ANSWERS);
    else if (is(command, "RUNWITH") && words[2][0] != 0)
        run_with(decimal(words[1]), words[2]);
    else if (is(command, "NOINPUT") && words[1][0] != 0)
        run_without_input(words[1]);
    else if (is(command, "COPROCESSOR") && words[1][0] != 0) {
        put(coprocessor_reported() ? "coprocessor present" : "coprocessor none");
        end_line();
        write_file(words[1]);
    } else if (is(command, "CPUMODE") && words[1][0] != 0) {
        put_processor_mode();
        write_file(words[1]);
    } else if (is(command, "RUN") && words[2][0] != 0)
        run_and_note_exit_code(words[1], words[2]);
    else
        exit_with(1);
    exit_with(0);
}
