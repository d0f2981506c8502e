/*
 * Turns a pickle byte stream into a Document by running its opcodes on a small stack machine.
 * decode_pickle makes one Decoder per call; run() reads an opcode byte, execute() picks the
 * handler, and the handler reads its arguments, changes the stack, the marks or the memo, and
 * appends new values to the document. The stack and the memo hold value ids, not values, so one
 * object can be referred to from several places. Pushes, new values, container items and memo
 * entries are charged against one limit, and the first failure ends the run.
 */
#include "pickle/decoder.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <kestrova/text/utf8.h>

#include "bytes/byte_cursor.h"
#include "bytes/result.h"
#include "pickle/text_forms.h"

namespace kestrova::replay::pickle {

using text::is_valid_utf8;

// Python's opcode names; UNICODE is spelt UNICODE_LINE because Windows headers define UNICODE
namespace op {
// Unscoped inside a namespace: the names still need op:: in front, yet compare with a plain byte
// in the switch without a cast.
enum : std::uint8_t {
    MARK = '(',
    STOP = '.',
    POP = '0',
    POP_MARK = '1',
    DUP = '2',
    FLOAT = 'F',
    INT = 'I',
    BININT = 'J',
    BININT1 = 'K',
    LONG = 'L',
    BININT2 = 'M',
    NONE = 'N',
    STRING = 'S',
    BINSTRING = 'T',
    SHORT_BINSTRING = 'U',
    UNICODE_LINE = 'V',
    BINUNICODE = 'X',
    APPEND = 'a',
    DICT = 'd',
    EMPTY_DICT = '}',
    APPENDS = 'e',
    GET = 'g',
    BINGET = 'h',
    LONG_BINGET = 'j',
    LIST = 'l',
    EMPTY_LIST = ']',
    PUT = 'p',
    BINPUT = 'q',
    LONG_BINPUT = 'r',
    SETITEM = 's',
    TUPLE = 't',
    EMPTY_TUPLE = ')',
    SETITEMS = 'u',
    BINFLOAT = 'G',
    PROTO = 0x80,
    TUPLE1 = 0x85,
    TUPLE2 = 0x86,
    TUPLE3 = 0x87,
    NEWTRUE = 0x88,
    NEWFALSE = 0x89,
    LONG1 = 0x8a,
    LONG4 = 0x8b,
    BINBYTES = 'B',
    SHORT_BINBYTES = 'C',
    SHORT_BINUNICODE = 0x8c,
    BINUNICODE8 = 0x8d,
    BINBYTES8 = 0x8e,
    EMPTY_SET = 0x8f,
    ADDITEMS = 0x90,
    FROZENSET = 0x91,
    MEMOIZE = 0x94,
    FRAME = 0x95,
    BYTEARRAY8 = 0x96,
};
} // namespace op

namespace {

// Checked by PROTO alone; a pickle without that opcode, as protocols 0 and 1 write it, is decoded
// as well.
constexpr int kHighestProtocol = 5;

// Printable codes appear as quoted characters and the rest as two hex digits: 0x63 gives 'c' in
// quotes, 0x93 gives 0x93.
std::string opcode_text(std::uint8_t code) {
    if (code >= 0x20 && code < 0x7F) {
        return std::string("'") + static_cast<char>(code) + "'";
    }
    static constexpr char digits[] = "0123456789abcdef";
    return std::string("0x") + digits[code >> 4] + digits[code & 15];
}

// The memo by index. A pickler numbers its entries from 0, so the low indices live in a plain
// array, without a node allocated per entry; any other index is kept by key.
class Memo {
public:
    // Counts distinct indices, not the highest one: entries 0 and 5 make it 2. MEMOIZE takes this
    // count as its index.
    std::size_t size() const { return count_; }
    void set(std::uint64_t index, ValueId id) {
        if (index < kDense) {
            if (index >= dense_.size()) {
                dense_.reserve(std::max<std::size_t>(dense_.capacity(), 64));
                // Slots between the old end and the index are filled with kEmpty, so that find()
                // reports them as missing.
                dense_.resize(static_cast<std::size_t>(index) + 1, kEmpty);
            }
            // Overwriting an entry must not count twice, or the next MEMOIZE would use an index
            // one too high.
            count_ += dense_[index] == kEmpty ? 1 : 0;
            dense_[index] = id;
        } else if (sparse_.insert_or_assign(index, id).second) {
            ++count_;
        }
    }
    std::optional<ValueId> find(std::uint64_t index) const {
        if (index < kDense) {
            return index < dense_.size() && dense_[index] != kEmpty ? std::optional(dense_[index])
                                                                    : std::nullopt;
        }
        auto found = sparse_.find(index);
        return found != sparse_.end() ? std::optional(found->second) : std::nullopt;
    }

private:
    // Bounds the array to 4096 slots, so a single large index does not make dense_ huge; from 4096
    // on sparse_ takes over.
    static constexpr std::uint64_t kDense = 4096;
    static constexpr ValueId kEmpty = UINT32_MAX; // more than the value limit allows
    std::vector<ValueId> dense_;
    std::unordered_map<std::uint64_t, ValueId> sparse_;
    std::size_t count_ = 0;
};

} // namespace

// Runs one pickle once: run() moves the document out, so a Decoder cannot be reused. Two rules
// hold between opcodes: the heights in marks_ never decrease from outer to inner and never exceed
// stack_.size(), and used_ never exceeds limits_.max_values. Code that shrinks the stack has to
// check frame_size() or pop the mark, else the first rule breaks.
class Decoder {
public:
    Decoder(std::span<const std::uint8_t> bytes, Limits limits) : in_(bytes), limits_(limits) {}

    std::expected<Document, ReplayError> run() {
        // every value takes at least one opcode byte: a small pickle's values never move
        doc_.values_.reserve(std::min<std::size_t>(in_.remaining(), 128));
        stack_.reserve(32);
        marks_.reserve(8);
        while (true) {
            // Kept for fail(): messages name the offset of the opcode, even if the bad byte lies
            // further on in its argument.
            opcode_offset_ = in_.position();
            if (in_.at_end()) {
                return fail<Document>("pickle ends without STOP");
            }
            const std::uint8_t code = *in_.u8();
            if (code == op::STOP) {
                // pop() needs a value above the newest mark, so STOP right after MARK fails even
                // when older values lie below.
                auto root = pop();
                if (!root) {
                    return std::unexpected(root.error());
                }
                if (!in_.at_end()) {
                    return std::unexpected(fail_trailing_bytes().error());
                }
                doc_.root_ = *root;
                return std::move(doc_);
            }
            if (auto step = execute(code); !step) {
                return std::unexpected(step.error());
            }
        }
    }

private:
    using Step = std::expected<void, ReplayError>;

    // A failure as the result of type T. Out of line, like the failures with a number in them
    // below: a step that succeeds then sets aside no room for texts it does not build.
    template <class T = void>
    [[gnu::noinline]] std::expected<T, ReplayError> fail(std::string_view what) const {
        return std::unexpected(
            ReplayError{PickleError{std::string(what) + " at offset " + std::to_string(opcode_offset_)}});
    }
    [[gnu::noinline]] Step fail_trailing_bytes() const {
        return fail(std::to_string(in_.remaining()) + " bytes after STOP");
    }
    [[gnu::noinline]] Step fail_protocol(std::uint8_t version) const {
        return fail("unsupported protocol " + std::to_string(version));
    }
    [[gnu::noinline]] Step fail_opcode(std::uint8_t code) const {
        return fail("unsupported opcode " + opcode_text(code));
    }
    [[gnu::noinline]] Step fail_memo_entry(std::uint64_t index) const {
        return fail("memo entry " + std::to_string(index) + " missing");
    }

    // Runs one opcode. Its handler must consume exactly the opcode's own argument, because run()
    // takes the next byte as an opcode.
    Step execute(std::uint8_t code) {
        switch (code) {
        case op::PROTO:
            return load_proto();
        case op::FRAME:
            return load_frame();
        case op::MARK:
            marks_.push_back(stack_.size());
            return {};
        case op::POP:
            // As in Python, POP with nothing above the newest mark removes the mark itself.
            if (frame_size() > 0) {
                stack_.pop_back();
                return {};
            }
            if (!marks_.empty()) {
                marks_.pop_back();
                return {};
            }
            return fail("POP on an empty stack");
        case op::POP_MARK:
            return discard_value(pop_mark());
        case op::DUP: {
            if (frame_size() == 0) {
                return fail("DUP on an empty stack");
            }
            // Pushes the same id, so both stack items are one object: EMPTY_LIST, DUP, APPEND
            // gives a list that holds itself. Code that walks a Document has to expect such
            // cycles.
            return push(stack_.back());
        }
        case op::NONE:
            return push_new(Kind::none);
        case op::NEWTRUE:
            return push_bool(true);
        case op::NEWFALSE:
            return push_bool(false);
        case op::INT:
            return load_int_line();
        case op::LONG:
            return load_long_line();
        case op::BININT:
            return load_binint();
        case op::BININT1:
            return push_unsigned_arg<std::uint8_t>();
        case op::BININT2:
            return push_unsigned_arg<std::uint16_t>();
        case op::LONG1:
            return load_long_bytes(1);
        case op::LONG4:
            return load_long_bytes(4);
        case op::FLOAT:
            return load_float_line();
        case op::BINFLOAT:
            return load_binfloat();
        case op::STRING:
            return load_string_line();
        case op::UNICODE_LINE:
            return load_unicode_line();
        case op::SHORT_BINSTRING:
            // Python 2 strings, bytes and bytearrays all become Kind::bytes and cannot be told
            // apart afterwards.
            return load_counted<std::uint8_t>(Kind::bytes);
        case op::BINSTRING:
            return load_counted<std::uint32_t>(Kind::bytes);
        case op::SHORT_BINBYTES:
            return load_counted<std::uint8_t>(Kind::bytes);
        case op::BINBYTES:
            return load_counted<std::uint32_t>(Kind::bytes);
        case op::BINBYTES8:
            return load_counted<std::uint64_t>(Kind::bytes);
        case op::BYTEARRAY8:
            return load_counted<std::uint64_t>(Kind::bytes);
        case op::SHORT_BINUNICODE:
            return load_counted<std::uint8_t>(Kind::text);
        case op::BINUNICODE:
            return load_counted<std::uint32_t>(Kind::text);
        case op::BINUNICODE8:
            return load_counted<std::uint64_t>(Kind::text);
        case op::EMPTY_LIST:
            return push_container(Kind::list, {});
        case op::EMPTY_TUPLE:
            return push_container(Kind::tuple, {});
        case op::EMPTY_DICT:
            return push_container(Kind::dict, {});
        case op::EMPTY_SET:
            return push_container(Kind::set, {});
        case op::LIST:
            return from_mark(Kind::list);
        case op::TUPLE:
            return from_mark(Kind::tuple);
        case op::FROZENSET:
            return from_mark(Kind::frozenset);
        case op::DICT:
            return from_mark(Kind::dict);
        case op::TUPLE1:
            return small_tuple(1);
        case op::TUPLE2:
            return small_tuple(2);
        case op::TUPLE3:
            return small_tuple(3);
        case op::APPEND:
            return add_top_items(1, Kind::list);
        case op::SETITEM:
            return add_top_items(2, Kind::dict);
        case op::APPENDS:
            return add_marked_items(Kind::list);
        case op::SETITEMS:
            return add_marked_items(Kind::dict);
        case op::ADDITEMS:
            return add_marked_items(Kind::set);
        case op::PUT:
            return put_line();
        case op::BINPUT:
            return put_arg<std::uint8_t>();
        case op::LONG_BINPUT:
            return put_arg<std::uint32_t>();
        case op::MEMOIZE:
            return put(memo_.size());
        case op::GET:
            return get_line();
        case op::BINGET:
            return get_arg<std::uint8_t>();
        case op::LONG_BINGET:
            return get_arg<std::uint32_t>();
        default:
            // GLOBAL, STACK_GLOBAL, REDUCE, BUILD, INST, OBJ, NEWOBJ(_EX), EXT1/2/4, PERSID, BINPERSID,
            // NEXT_BUFFER, READONLY_BUFFER and unknown bytes: importing or calling is never allowed
            return fail_opcode(code);
        }
    }

    // The opcodes whose arguments need locals of their own, out of line: the dispatch above then
    // sets aside no room for them at every opcode (the sanitizer builds set up each local's guard
    // bytes on every call).
    [[gnu::noinline]] Step load_proto() {
        auto version = arg<std::uint8_t>();
        if (!version) {
            return std::unexpected(version.error());
        }
        // The version is only checked; it does not switch any opcode on or off.
        if (*version > kHighestProtocol) {
            return fail_protocol(*version);
        }
        return {};
    }

    [[gnu::noinline]] Step load_frame() {
        // frames only group opcodes for buffered readers; the whole pickle is in memory already
        auto size = arg<std::uint64_t>();
        if (!size) {
            return std::unexpected(size.error());
        }
        // The size is checked and then dropped; the cursor stays at the first opcode of the frame.
        if (*size > in_.remaining()) {
            return fail("frame longer than the pickle");
        }
        return {};
    }

    [[gnu::noinline]] Step load_float_line() {
        auto line = read_line();
        if (!line) {
            return std::unexpected(line.error());
        }
        auto value = parse_float_text(*line);
        if (!value) {
            return fail("invalid FLOAT argument");
        }
        return push_real(*value);
    }

    [[gnu::noinline]] Step load_binfloat() {
        auto raw = in_.take(8);
        if (!raw) {
            return fail("truncated BINFLOAT");
        }
        std::uint64_t bits = 0;
        for (std::uint8_t b : *raw) { // big-endian, unlike every other field
            // Each step moves the earlier bytes up by 8 bits: 3F F8 and six zero bytes become
            // 0x3FF8000000000000, which is 1.5.
            bits = bits << 8 | b;
        }
        return push_real(std::bit_cast<double>(bits));
    }

    [[gnu::noinline]] Step load_string_line() {
        auto line = read_line();
        if (!line) {
            return std::unexpected(line.error());
        }
        auto text = decode_quoted_string(*line);
        if (!text) {
            return fail("invalid STRING argument");
        }
        return push_string(Kind::bytes, *text);
    }

    [[gnu::noinline]] Step load_unicode_line() {
        auto line = read_line();
        if (!line) {
            return std::unexpected(line.error());
        }
        auto text = decode_raw_unicode_escape(*line);
        if (!text) {
            return fail("invalid UNICODE argument");
        }
        return push_string(Kind::text, *text);
    }

    [[gnu::noinline]] Step put_line() {
        auto index = line_index();
        return index ? put(*index) : Step(std::unexpected(index.error()));
    }

    [[gnu::noinline]] Step get_line() {
        auto index = line_index();
        return index ? get(*index) : Step(std::unexpected(index.error()));
    }

    // --- arguments

    template <class T>
    std::expected<T, ReplayError> arg() {
        // The test makes the dereference below valid and gives a Pickle error with the opcode's
        // offset in place of the cursor's own error.
        if (in_.remaining() < sizeof(T)) {
            return fail<T>("truncated argument");
        }
        return *in_.read_le<T>();
    }

    // Returns the bytes up to the next newline and moves past the newline, which is not part of
    // the view: 12 and a newline give "12" and consume 3 bytes. A carriage return before the
    // newline would stay in the view.
    std::expected<std::string_view, ReplayError> read_line() {
        auto rest = in_.rest();
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == '\n') {
                (void)in_.skip(i + 1);
                return std::string_view(reinterpret_cast<const char*>(rest.data()), i);
            }
        }
        return fail<std::string_view>("argument line without newline");
    }

    std::expected<std::uint64_t, ReplayError> line_index() {
        auto line = read_line();
        if (!line) {
            return std::unexpected(line.error());
        }
        auto index = parse_memo_index(*line);
        if (!index) {
            return fail<std::uint64_t>("invalid memo index");
        }
        return *index;
    }

    // --- stack

    std::size_t frame_size() const { return stack_.size() - (marks_.empty() ? 0 : marks_.back()); }

    // false when the values would pass the limit; the caller then fails with kTooManyValues
    bool count_values(std::size_t n) {
        // Written as a subtraction because used_ + n could overflow; used_ never exceeds the
        // limit, so the difference cannot wrap.
        if (n > limits_.max_values - used_) {
            return false;
        }
        used_ += n;
        return true;
    }
    static constexpr std::string_view kTooManyValues = "too many values";

    // Each stack entry is charged, even one that repeats an id, and popping gives nothing back.
    // The limit thus bounds the pushes of the whole run, not the height of the stack at one time.
    Step push(ValueId id) {
        if (!count_values(1)) {
            return fail(kTooManyValues);
        }
        stack_.push_back(id);
        return {};
    }

    std::expected<ValueId, ReplayError> pop() {
        // frame_size() counts from the newest mark: with 5 items and a mark at 3 it is 2, so a pop
        // cannot reach below the mark.
        if (frame_size() == 0) {
            return fail<ValueId>("stack underflow");
        }
        ValueId id = stack_.back();
        stack_.pop_back();
        return id;
    }

    // Removes the items above the newest mark and the mark itself; returns where they started.
    std::expected<std::size_t, ReplayError> pop_mark() {
        if (marks_.empty()) {
            return fail<std::size_t>("no MARK on the stack");
        }
        std::size_t start = marks_.back();
        marks_.pop_back();
        stack_.resize(start);
        return start;
    }

    // A new value pushed onto the stack, after `fill` has set it.
    Step push_filled(Kind kind, auto fill) {
        // Charges for the value itself, and push() charges again for its stack entry: EMPTY_LIST
        // costs 2, and TUPLE2 costs 4 with its two items.
        if (!count_values(1)) {
            return fail(kTooManyValues);
        }
        // The id is the index the value is about to get, so it must be taken before emplace_back.
        // The reference handed to `fill` is good only until values_ grows again.
        const auto id = static_cast<ValueId>(doc_.values_.size());
        fill(doc_.values_.emplace_back(Document::Value{.kind = kind}));
        return push(id);
    }

    Step push_new(Kind kind) {
        return push_filled(kind, [](auto&) {});
    }

    Step push_bool(bool value) {
        return push_filled(Kind::boolean, [&](auto& v) { v.flag = value; });
    }
    // The sign goes to flag and the magnitude to number, so -5 is stored as true and 5.
    Step push_integer(Integer value) {
        return push_filled(Kind::integer, [&](auto& v) {
            v.flag = value.negative;
            v.huge = value.huge;
            v.number = value.magnitude;
        });
    }
    Step push_real(double value) {
        // number also serves the integers, so a real is kept as its bit pattern and the kind tells
        // which reading applies.
        return push_filled(Kind::real, [&](auto& v) { v.number = std::bit_cast<std::uint64_t>(value); });
    }

    Step push_string(Kind kind, std::string_view bytes) {
        if (kind == Kind::text && !is_valid_utf8(bytes)) {
            return fail("text that is not UTF-8");
        }
        // Offsets and lengths are stored as 32-bit numbers, so a longer pool would lose bits in
        // the casts below.
        if (doc_.pool_.size() + bytes.size() > UINT32_MAX) {
            return fail("strings too long");
        }
        if (doc_.pool_.empty()) {
            // the strings of one pickle seldom hold more than the pickle, so they rarely move again
            doc_.pool_.reserve(in_.position() + in_.remaining());
        }
        // A string is kept as offset and length, since append may move the pool: after a single
        // 3-byte string the next one begins at 3.
        const auto begin = static_cast<std::uint32_t>(doc_.pool_.size());
        doc_.pool_.append(bytes);
        return push_filled(kind, [&](auto& v) {
            v.begin = begin;
            v.length = static_cast<std::uint32_t>(bytes.size());
        });
    }

    Step push_container(Kind kind, std::vector<ValueId> items) {
        // A dict's items are a flat run of key, value, key, value, so an odd count would leave a
        // key without a value.
        if (kind == Kind::dict && items.size() % 2 != 0) {
            return fail("odd number of dict items");
        }
        if (!count_values(items.size())) {
            return fail(kTooManyValues);
        }
        const auto index = static_cast<std::uint32_t>(doc_.containers_.size());
        doc_.containers_.push_back(std::move(items));
        // For containers `begin` is an index into containers_, where for strings it is an offset
        // into pool_.
        return push_filled(kind, [&](auto& v) { v.begin = index; });
    }

    // --- opcodes

    template <class T>
    Step push_unsigned_arg() {
        auto value = arg<T>();
        return value ? push_integer({false, false, *value}) : Step(std::unexpected(value.error()));
    }

    Step load_binint() {
        auto raw = arg<std::uint32_t>();
        if (!raw) {
            return std::unexpected(raw.error());
        }
        const auto value = static_cast<std::int32_t>(*raw);
        const bool negative = value < 0;
        // Widened to 64 bits before the negation, since -2147483648 has no positive counterpart in
        // 32 signed bits. For -5 this is 0 - 0xFFFFFFFFFFFFFFFB = 5.
        const std::uint64_t magnitude = negative
                                            ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
                                            : static_cast<std::uint64_t>(value);
        return push_integer({negative, false, magnitude});
    }

    Step load_int_line() {
        auto line = read_line();
        if (!line) {
            return std::unexpected(line.error());
        }
        // protocols 0 and 1 spell the booleans as INT 01 and INT 00
        if (*line == "01" || *line == "00") {
            return push_bool(*line == "01");
        }
        // Only the exact spellings 01 and 00 are booleans; the text 1 arrives here and becomes an
        // integer.
        auto value = parse_decimal_integer(*line);
        return value ? push_integer(*value) : fail("invalid INT argument");
    }

    Step load_long_line() {
        auto line = read_line();
        if (!line) {
            return std::unexpected(line.error());
        }
        std::string_view digits = *line;
        // Python 2 writes a trailing L, as in 12L; one is removed when present, and digits without
        // it are accepted too.
        if (!digits.empty() && digits.back() == 'L') {
            digits.remove_suffix(1);
        }
        auto value = parse_decimal_integer(digits);
        return value ? push_integer(*value) : fail("invalid LONG argument");
    }

    // LONG1 and LONG4: a little-endian two's complement integer of any length.
    Step load_long_bytes(int width) {
        std::uint64_t length = 0;
        if (width == 1) {
            auto n = arg<std::uint8_t>();
            if (!n) {
                return std::unexpected(n.error());
            }
            length = *n;
        } else {
            auto n = arg<std::uint32_t>();
            if (!n) {
                return std::unexpected(n.error());
            }
            // The format defines this length as signed, so 0x80000000 and above mean a negative
            // length.
            if (static_cast<std::int32_t>(*n) < 0) {
                return fail("negative LONG4 length");
            }
            length = *n;
        }
        auto bytes = in_.take(length);
        if (!bytes) {
            return fail("truncated LONG");
        }
        Integer value;
        // The top bit of the last byte is the sign; no bytes at all give 0.
        value.negative = !bytes->empty() && (bytes->back() & 0x80) != 0;
        // the magnitude of a negative value is its two's complement: invert and add one
        unsigned carry = value.negative ? 1 : 0;
        for (std::size_t i = 0; i < bytes->size(); ++i) {
            unsigned b = (*bytes)[i];
            if (value.negative) {
                // For the bytes 00 FF (-256): 00 inverts to FF, plus 1 is 0x100, which leaves 0
                // and carries 1; FF inverts to 0, plus 1 is 1. The magnitude is 0x0100 = 256.
                b = (~b & 0xFFu) + carry;
                carry = b >> 8;
                b &= 0xFFu;
            }
            // Byte i has weight 2^(8i), so only the first eight fit the 64-bit magnitude. Zero
            // bytes beyond them are padding; a nonzero one sets huge, and the magnitude is then
            // just the low 64 bits.
            if (i < 8) {
                value.magnitude |= static_cast<std::uint64_t>(b) << (8 * i);
            } else if (b != 0) {
                value.huge = true;
            }
        }
        return push_integer(value);
    }

    template <class T>
    Step load_counted(Kind kind) {
        auto length = arg<T>();
        if (!length) {
            return std::unexpected(length.error());
        }
        // checked before anything is allocated: a length can never reserve more than the input holds
        if (static_cast<std::uint64_t>(*length) > in_.remaining()) {
            return fail("string longer than the pickle");
        }
        // The test above lets this take succeed, so its result is not checked. That test compares
        // 64-bit values, so the narrowing to size_t cannot cut off a length.
        auto bytes = in_.take(static_cast<std::size_t>(*length));
        return push_string(kind,
                           std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    }

    Step from_mark(Kind kind) {
        if (marks_.empty()) {
            return fail("no MARK on the stack");
        }
        // The items are copied out before the stack shrinks. With a mark at 3 and 7 items on the
        // stack, the container gets items 3 to 6; with nothing above the mark it is empty.
        const std::size_t start = marks_.back();
        std::vector<ValueId> items(stack_.begin() + static_cast<std::ptrdiff_t>(start), stack_.end());
        marks_.pop_back();
        stack_.resize(start);
        return push_container(kind, std::move(items));
    }

    Step small_tuple(std::size_t n) {
        if (frame_size() < n) {
            return fail("stack underflow");
        }
        std::vector<ValueId> items(stack_.end() - static_cast<std::ptrdiff_t>(n), stack_.end());
        stack_.resize(stack_.size() - n);
        return push_container(Kind::tuple, std::move(items));
    }

    Step append_to(ValueId target, Kind kind, std::span<const ValueId> items) {
        // Besides refusing tuples and frozensets, this makes the lookup below valid: in a string
        // `begin` would be a pool offset, not a container index.
        if (doc_.kind(target) != kind) {
            return fail("items added to a value of the wrong kind");
        }
        if (kind == Kind::dict && items.size() % 2 != 0) {
            return fail("odd number of dict items");
        }
        if (!count_values(items.size())) {
            return fail(kTooManyValues);
        }
        auto& slots = doc_.containers_[doc_.values_[target].begin];
        // Items are added without comparing them, so a dict can hold a key twice and a set an
        // element twice. The change shows wherever the target's id is held.
        slots.insert(slots.end(), items.begin(), items.end());
        return {};
    }

    // APPEND and SETITEM: the last n items go into the container just below them.
    Step add_top_items(std::size_t n, Kind kind) {
        // The extra 1 is the container, which must also lie above the newest mark.
        if (frame_size() < n + 1) {
            return fail("stack underflow");
        }
        const std::size_t start = stack_.size() - n;
        // For SETITEM the stack ends in dict, key, value: start is the key and start - 1 the dict.
        // The span points into stack_, so the resize has to wait until append_to has copied the
        // items. The container stays on the stack.
        auto step = append_to(stack_[start - 1], kind, std::span(stack_).subspan(start));
        stack_.resize(start);
        return step;
    }

    // APPENDS, SETITEMS and ADDITEMS: the items above the mark go into the container below it.
    Step add_marked_items(Kind kind) {
        if (marks_.empty()) {
            return fail("no MARK on the stack");
        }
        const std::size_t start = marks_.back();
        // The container must exist and belong to the frame just outside. With marks at 3 and 3
        // that frame is empty, and item 2 lies below the outer mark too.
        if (start == 0 || (marks_.size() > 1 && marks_[marks_.size() - 2] == start)) {
            return fail("no container below the MARK");
        }
        auto step = append_to(stack_[start - 1], kind, std::span(stack_).subspan(start));
        marks_.pop_back();
        stack_.resize(start);
        return step;
    }

    // Notes the top value without popping it. The entry is charged like a push, so a long run of
    // PUTs cannot grow the memo past the limit.
    Step put(std::uint64_t index) {
        if (frame_size() == 0) {
            return fail("PUT on an empty stack");
        }
        if (!count_values(1)) {
            return fail(kTooManyValues);
        }
        memo_.set(index, stack_.back());
        return {};
    }

    // Pushes the stored id, not a copy, so a container fetched this way is the same object as the
    // original.
    Step get(std::uint64_t index) {
        auto found = memo_.find(index);
        if (!found) {
            return fail_memo_entry(index);
        }
        return push(*found);
    }

    template <class T>
    Step put_arg() {
        auto index = arg<T>();
        return index ? put(*index) : Step(std::unexpected(index.error()));
    }

    template <class T>
    Step get_arg() {
        auto index = arg<T>();
        return index ? get(*index) : Step(std::unexpected(index.error()));
    }

    ByteCursor in_;
    Limits limits_;
    Document doc_;
    std::vector<ValueId> stack_;
    std::vector<std::size_t> marks_; // stack heights at each MARK, innermost last
    Memo memo_;
    // Total charged by count_values(); it never goes down.
    std::size_t used_ = 0;
    std::size_t opcode_offset_ = 0;
};

std::expected<Document, ReplayError> decode_pickle(std::span<const std::uint8_t> bytes, Limits limits) {
    return Decoder(bytes, limits).run();
}

} // namespace kestrova::replay::pickle
