#include "sim_pc.h"

#include <stdexcept>

#include "console/key_poll.h"
#include "speedtest/speed_test.h"

SimPc* current_pc = nullptr;

uint64_t SimClock::reads_in_span(uint64_t index) const {
    return index < reads_per_span.size() ? reads_per_span[index] : default_reads;
}

uint64_t SimClock::now() const {
    return first_span_start + span * 100 + 100 * read_in_span / reads_in_span(span);
}

ClockTime SimClock::read() {
    const uint64_t t = now() % HUNDREDTHS_PER_DAY;
    if (++read_in_span == reads_in_span(span)) {
        ++span;
        read_in_span = 0;
    }
    ++reads;
    return ClockTime{static_cast<uint8_t>(t / 360000), static_cast<uint8_t>(t / 6000 % 60),
                     static_cast<uint8_t>(t / 100 % 60), static_cast<uint8_t>(t % 100)};
}

void SimClock::set_counts(const std::vector<uint64_t>& counts) {
    reads_per_span.assign(2 * counts.size() + 1, default_reads);
    for (size_t i = 0; i < counts.size(); ++i) reads_per_span[2 * i + 1] = counts[i] + 2;
}

void SimPc::resize_screen(uint8_t new_columns, uint8_t new_rows) {
    columns = new_columns;
    rows = new_rows;
    cells.assign(size_t{columns} * rows, ' ');
    attributes.assign(size_t{columns} * rows, 0x07);
}

void SimPc::resize_as_a_terminal(uint8_t new_columns, uint8_t new_rows) {
    const int gone = cursor.row >= new_rows ? cursor.row - new_rows + 1 : 0;
    std::vector<char> kept(size_t{new_columns} * new_rows, ' ');
    for (int row = 0; row < new_rows && row + gone < rows; ++row)
        for (int column = 0; column < new_columns && column < columns; ++column)
            kept[size_t(row) * new_columns + size_t(column)] = cell(row + gone, column);
    resize_screen(new_columns, new_rows);
    cells = kept;
    cursor.row = static_cast<uint8_t>(cursor.row - gone);
    if (cursor.column >= new_columns) cursor.column = static_cast<uint8_t>(new_columns - 1);
}

void SimPc::fill_screen(char character) {
    for (char& c : cells) c = character;
    for (uint8_t& a : attributes) a = 0x1F;
}

char& SimPc::cell(int row, int column) {
    if (row < 0 || row >= rows || column < 0 || column >= columns)
        throw std::out_of_range("cell outside the screen");
    return cells[size_t(row) * columns + size_t(column)];
}

std::string SimPc::row_text(int row) const {
    std::string text(cells.begin() + (row - 1) * columns, cells.begin() + row * columns);
    return text.erase(text.find_last_not_of(' ') + 1);
}

std::string SimPc::screen_text() const {
    std::string text;
    for (int row = 1; row <= rows; ++row) text += row_text(row) + "\n";
    return text;
}

void SimPc::redirect_input(const std::string& bytes) {
    input_device = DISK_FILE;
    input.assign(bytes.begin(), bytes.end());
}

SimExit SimPc::run() {
    current_pc = this;
    try {
        run_speed_test();
    } catch (const SimExit& exit) {
        current_pc = nullptr;
        return exit;
    }
}

static SimPc& pc() {
    if (current_pc == nullptr) throw std::logic_error("no simulated PC is running");
    return *current_pc;
}

DosVersion pc_dos_version() {
    return pc().version;
}

ClockTime pc_get_time() {
    SimPc& p = pc();
    if (p.break_checking != 0) p.clock_read_with_break_on = true;
    if (static_cast<long>(p.clock.span) == p.fault_in_span && p.on_fault) {
        p.fault_in_span = -1; // like an interrupt, once
        p.on_fault();
    }
    return p.clock.read();
}

uint16_t pc_device_info(uint8_t handle) {
    return handle == PC_STANDARD_INPUT ? pc().input_device : pc().output_device;
}

IoStatus pc_read_input_byte(uint8_t* byte) {
    SimPc& p = pc();
    if (static_cast<long>(p.input_reads++) == p.input_error_at_read) return IO_DEVICE_ERROR;
    if (p.input.empty()) return IO_END_OF_INPUT;
    *byte = p.input.front();
    p.input.pop_front();
    return IO_DONE;
}

IoStatus pc_write_output(const char* bytes, uint16_t count) {
    SimPc& p = pc();
    const long attempt = static_cast<long>(p.output_writes++);
    if (p.output_error_from_write >= 0 && attempt >= p.output_error_from_write)
        return IO_DEVICE_ERROR;
    p.output.append(bytes, count);
    return IO_DONE;
}

// Goes to standard output; on the console the bell rings.
IoStatus pc_direct_console_output(char character) {
    SimPc& p = pc();
    p.direct_output += character;
    if (is_console_device(p.output_device)) {
        if (character == '\a') ++p.bells;
        return IO_DONE;
    }
    return pc_write_output(&character, 1);
}

uint8_t pc_get_break_checking() {
    return pc().break_checking;
}
void pc_set_break_checking(uint8_t checking) {
    if (checking != 0 && pc().fault_handlers_taken)
        pc().break_checking_on_with_handlers_taken = true;
    pc().break_checking = checking;
}

void pc_take_fault_handlers(void (*on_fault)()) {
    pc().fault_handlers_taken = true;
    pc().on_fault = on_fault;
}

void pc_restore_fault_handlers() {
    pc().fault_handlers_taken = false;
    pc().on_fault = nullptr;
}

void pc_terminate(uint8_t exit_code) {
    throw SimExit{exit_code, false};
}
void pc_terminate_dos1() {
    throw SimExit{0, true};
}

bool pc_screen_resized() {
    SimPc& p = pc();
    ++p.resize_looks;
    bool resized = false;
    while (!p.resizes.empty() && p.resizes.front().at <= p.clock.now()) {
        p.resize_as_a_terminal(p.resizes.front().columns, p.resizes.front().rows);
        p.resizes.pop_front();
        resized = true;
    }
    return resized;
}

VideoMode pc_video_mode() {
    return VideoMode{pc().columns, pc().rows, 0};
}
CursorPosition pc_cursor_position() {
    return pc().cursor;
}

void pc_set_cursor(uint8_t row, uint8_t column) {
    if (row >= pc().rows || column >= pc().columns)
        throw std::out_of_range("cursor outside the screen");
    pc().cursor = CursorPosition{row, column};
}

void pc_scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right) {
    SimPc& p = pc();
    for (int row = top; row <= bottom; ++row) {
        const int source = row + lines;
        for (int column = left; column <= right; ++column) {
            const bool blank = lines == 0 || source > bottom;
            p.cell(row, column) = blank ? ' ' : p.cell(source, column);
            p.attributes[size_t(row) * p.columns + size_t(column)] =
                blank ? attribute : p.attributes[size_t(source) * p.columns + size_t(column)];
        }
    }
}

void pc_write_char_repeat(char character, uint8_t attribute, uint16_t count) {
    SimPc& p = pc();
    for (uint16_t i = 0; i < count && p.cursor.column + i < p.columns; ++i) {
        p.cell(p.cursor.row, p.cursor.column + i) = character;
        p.attributes[size_t(p.cursor.row) * p.columns + p.cursor.column + i] = attribute;
    }
}

void pc_put_cell(uint8_t row, uint8_t column, char character, uint8_t attribute) {
    SimPc& p = pc();
    p.cell(row, column) = character;
    p.attributes[size_t(row) * p.columns + column] = attribute;
}

bool pc_key_waiting() {
    SimPc& p = pc();
    ++p.key_looks;
    return !p.keyboard.empty() && p.keyboard.front().typed_at <= p.clock.now();
}

uint16_t pc_take_key() {
    SimPc& p = pc();
    if (p.keyboard.empty()) throw std::logic_error("a key was taken when none was waiting");
    const SimKey key = p.keyboard.front();
    p.keyboard.pop_front();
    p.keys_taken.push_back({key.keystroke, p.clock.now()});
    return key.keystroke;
}
