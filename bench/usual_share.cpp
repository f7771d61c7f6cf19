// SPDX-License-Identifier: MIT
// How many of a catalog's records take the usual record's way: the record
// loop with every other record read past the plain way, its three lines,
// and nothing written but the usual records' reports (to /dev/null).
//   usual_share CATALOG...
#include "element_record.hpp"
#include "line_reading.hpp"
#include "report.hpp"
#include "usual_record.hpp"

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    auto input = std::make_unique<InputFile>();
    auto output = std::make_unique<OutputFile>();
    for (int i = 1; i < argc; ++i) {
        *input = InputFile{};
        input->file = std::fopen(argv[i], "rb");
        output->length = 0;
        output->file = std::fopen("/dev/null", "wb");
        if (input->file == nullptr || output->file == nullptr)
            return 2;
        std::setvbuf(input->file, nullptr, _IONBF, 0);
        LineBuffer line{};
        long usual = 0;
        long plain = 0;
        while (!input->atEnd) {
            if (const std::size_t run = reportUsualRecords(*input, *output)) {
                usual += static_cast<long>(run);
            } else if (readLine(*input, line)) {
                ++plain;
                (void)(readLine(*input, line) && readLine(*input, line));
            } else {
                break;
            }
        }
        writeOut(*output);
        std::fclose(output->file);
        std::fclose(input->file);
        const long records = usual + plain;
        const double share =
            records > 0 ? 100.0 * static_cast<double>(usual) / static_cast<double>(records) : 0.0;
        std::printf("%s: %ld of %ld records the usual way (%.2f%%)\n", argv[i], usual, records,
                    share);
    }
    return 0;
}
