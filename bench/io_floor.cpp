// SPDX-License-Identifier: MIT
// The I/O floor: reads the input in the block size orbsum uses (or the one
// given) and writes the given number of bytes in that block size too, with
// no parsing and no formatting. What is left of orbsum's time above this is
// its own work.
//   io_floor INPUT OUTPUT BYTES [BLOCK]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: io_floor INPUT OUTPUT BYTES [BLOCK]\n", stderr);
        return 1;
    }
    const std::size_t kBlock = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1024 * 1024;
    std::FILE* in = std::fopen(argv[1], "rb");
    std::FILE* out = std::fopen(argv[2], "wb");
    if (in == nullptr || out == nullptr)
        return 1;
    std::setvbuf(in, nullptr, _IONBF, 0);
    std::setvbuf(out, nullptr, _IOFBF, kBlock);
    std::vector<char> block(kBlock, 'x');
    unsigned long long toWrite = std::strtoull(argv[3], nullptr, 10);
    for (std::size_t n; (n = std::fread(block.data(), 1, kBlock, in)) > 0;) {
        // Write as much as the report grows per input byte, to keep the
        // same interleaving of reads and writes.
        const unsigned long long chunk = toWrite < 3 * n ? toWrite : 3 * n;
        for (unsigned long long left = chunk; left > 0;) {
            const std::size_t piece = left < kBlock ? static_cast<std::size_t>(left) : kBlock;
            std::fwrite(block.data(), 1, piece, out);
            left -= piece;
        }
        toWrite -= chunk;
    }
    for (; toWrite > 0;) {
        const std::size_t piece = toWrite < kBlock ? static_cast<std::size_t>(toWrite) : kBlock;
        std::fwrite(block.data(), 1, piece, out);
        toWrite -= piece;
    }
    std::fclose(in);
    return std::fclose(out) == 0 ? 0 : 1;
}
