// Fuzz target for the INI text rules: any bytes as a settings file, any value to store.
//
// Checks that reading never fails or returns more than 2047 characters, that a stored value reads
// back exactly as it was given (after the line breaks it cannot hold have become blanks), that
// storing one key leaves what every other key reads unchanged, and that integers read back as
// written.
//
// Not part of the normal build. Build and run from the repository root:
//   clang++-14 -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -Isrc \
//     fuzz/fuzz_ini.cpp src/platform/inifile.cpp src/platform/fileio.cpp src/platform/cp1251.cpp \
//     src/platform/errors.cpp \
//     $(pkg-config --cflags --libs Qt6Widgets) -o /tmp/fuzz_ini
//   mkdir -p /tmp/fuzz_ini_corpus && /tmp/fuzz_ini /tmp/fuzz_ini_corpus -max_total_time=60
#include "platform/inifile.h"

#include <cstdint>
#include <cstdlib>

using namespace pex;

namespace
{
const QByteArrayView Keys[] = { "hard", "col", "pl1", "PL2", "nabor" };

void check(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Input: one byte choosing the key, one byte giving the value's length, the value, then the file.
    if (size < 2)
        return 0;
    const QByteArrayView key = Keys[data[0] % std::size(Keys)];
    const size_t valueLength = qMin<size_t>(data[1], size - 2);
    const QByteArrayView value(reinterpret_cast<const char *>(data + 2), qsizetype(valueLength));
    const QByteArrayView file(reinterpret_cast<const char *>(data + 2 + valueLength),
                              qsizetype(size - 2 - valueLength));

    for (QByteArrayView k : Keys) {
        const auto v = ini::findValue(file, "sets", k);
        check(!v || v->size() <= ini::MaxValueLength);
        if (v)
            if (const auto n = ini::parseInteger(*v))
                check(ini::parseInteger(QByteArray::number(*n)) == n);
    }

    const QByteArray after = ini::withValue(file, "sets", key, ini::storedForm(value));
    QByteArray expected = value.toByteArray();
    expected.replace('\r', ' ').replace('\n', ' ');
    check(ini::findValue(after, "sets", key) == std::optional<QByteArray>(expected));
    for (QByteArrayView other : Keys)
        if (other.compare(key, Qt::CaseInsensitive) != 0)
            check(ini::findValue(after, "sets", other) == ini::findValue(file, "sets", other));
    // Nothing else is touched: what differs between the old and the new bytes lies within one line
    // of the old file (no line break of it is lost).
    qsizetype prefix = 0, suffix = 0;
    const qsizetype common = qMin(file.size(), after.size());
    while (prefix < common && file[prefix] == after[prefix])
        ++prefix;
    while (suffix < common - prefix && file[file.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    check(!file.sliced(prefix, file.size() - prefix - suffix).contains('\n'));
    return 0;
}
