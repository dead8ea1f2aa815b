// libFuzzer target for the training server's request reader: the input is fed in pieces whose
// sizes come from the input itself; the reader must never crash, loop or over-buffer.

#include "requestreader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int step = 1 + data[0] % 97;
    sim::RequestReader reader;
    size_t pos = 1;
    while (pos < size) {
        const size_t n = std::min<size_t>(step, size - pos);
        reader.Feed(QByteArray(reinterpret_cast<const char*>(data + pos), qsizetype(n)));
        pos += n;
        for (;;) {
            const qsizetype before = reader.Buffered();
            sim::WireMessage m;
            const auto status = reader.Next(&m);
            if (status == sim::RequestReader::Status::NeedMore) break;
            if (status == sim::RequestReader::Status::Malformed && !reader.Recoverable()) break;
            if (reader.Buffered() >= before)
                std::abort(); // a message was reported without consuming anything
        }
        if (reader.Buffered() > sim::RequestReader::kMaxMessage + 97) std::abort();
    }
    return 0;
}
