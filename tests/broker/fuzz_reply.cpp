// Fuzz target for the reply reader: any input, fed whole or in pieces, gives the same outcome,
// and nothing is consumed past the first EOT of the data.
#include "wire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t step = data[0] % 16 + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype n = qsizetype(size - 1);

    Wire::ReplyReader whole;
    const qsizetype consumed = whole.Feed(bytes, n);
    if (consumed > n || (whole.Done() && bytes[consumed - 1] != Wire::kEOT) ||
        (!whole.Done() && consumed != n))
        abort();

    Wire::ReplyReader pieces;
    qsizetype total = 0;
    for (qsizetype at = 0; at < n; at += qsizetype(step))
        total += pieces.Feed(bytes + at, qMin(qsizetype(step), n - at));
    if (total != consumed || pieces.Done() != whole.Done() ||
        pieces.SegmentOne() != whole.SegmentOne() || pieces.SegmentTwo() != whole.SegmentTwo() ||
        pieces.Data() != whole.Data())
        abort();
    return 0;
}
