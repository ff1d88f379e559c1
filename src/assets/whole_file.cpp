/*
 * Measures an open file by seeking to its end, then reads it in one go, or returns why not.
 */
#include "assets/whole_file.h"

#include "assets/image_decode.h"

WholeFile readWholeFile(std::FILE* file) {
    WholeFile whole;
    if (std::fseek(file, 0, SEEK_END) != 0) return {DecodeFailure::Unreadable, {}};
    const long size = std::ftell(file);
    // The seek left the position at the end, where fread would get nothing.
    std::rewind(file);
    if (size < 0) return {DecodeFailure::Unreadable, {}};
    if (size == 0) return {DecodeFailure::Empty, {}};
    if (std::size_t(size) > kDecodeByteLimit) return {DecodeFailure::TooLarge, {}};
    whole.bytes.resize(std::size_t(size));
    if (std::fread(whole.bytes.data(), 1, whole.bytes.size(), file) != whole.bytes.size())
        return {DecodeFailure::Unreadable, {}};
    return whole;
}
