/*
 * Converts clips to and from RIFF/WAVE bytes, in memory and on disk. Encode writes a 44-byte
 * header and then the samples; WriteFile stores that result under a temporary name and renames it.
 * ReadFile loads a whole file and hands it to Decode, which walks the chunks until it meets the
 * sound data. Numbers are put together byte by byte, lowest byte first, so the machine's own byte
 * order doesn't matter.
 */
#include "engine/audio/Wav.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {
namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Byte by byte: GCC 12 at -O2 misreads a ranged insert after reserve as an overflow.
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// Does no bounds check: the caller must know that four bytes exist at this offset. Get16 likewise
// needs two, while TagAt checks for itself.
std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
bool TagAt(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
    return at + 4 <= b.size() && std::memcmp(b.data() + at, tag, 4) == 0;
}

}  // namespace

std::vector<std::uint8_t> Wav::Encode(const AudioClip& clip) {
    const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    const auto channels = static_cast<std::uint16_t>(clip.channels);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size counts what follows its own 8 bytes: the 44-byte header less 8, plus the
    // samples.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, channels);
    Put32(out, static_cast<std::uint32_t>(clip.sampleRate));
    // Bytes per second: 44100 Hz stereo gives 44100 * 2 * 2 = 176400. The next field is the size
    // of one frame, 4 bytes for stereo.
    Put32(out, static_cast<std::uint32_t>(clip.sampleRate) * channels * 2);
    Put16(out, static_cast<std::uint16_t>(channels * 2));
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (std::int16_t s : clip.samples) Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

platform::Expected<AudioClipRef> Wav::Decode(std::span<const std::uint8_t> b, std::string name) {
    if (b.size() < 12 || !TagAt(b, 0, "RIFF") || !TagAt(b, 8, "WAVE"))
        return platform::Error{name + ": not a WAVE file"};
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::uint32_t size = Get32(b, at + 4);
        const std::size_t body = at + 8;
        // Compared with the bytes that remain, so a huge size can't overflow a sum. The loop
        // condition guarantees that body is at most b.size(), so the subtraction can't wrap.
        if (size > b.size() - body) return platform::Error{clip->name + ": chunk runs past the end of the file"};
        if (TagAt(b, at, "fmt ")) {
            // The fields read below end at byte 16 of the chunk, so this check keeps those reads
            // inside it.
            if (size < 16) return platform::Error{clip->name + ": short format chunk"};
            const std::uint16_t format = Get16(b, body);
            clip->channels = Get16(b, body + 2);
            // A rate with its top bit set turns negative here and is refused by the check below,
            // along with zero.
            clip->sampleRate = static_cast<int>(Get32(b, body + 4));
            const std::uint16_t bits = Get16(b, body + 14);
            if (format != 1 || bits != 16 || (clip->channels != 1 && clip->channels != 2) || clip->sampleRate <= 0)
                return platform::Error{clip->name + ": only 16-bit PCM mono or stereo is read"};
            haveFormat = true;
        } else if (TagAt(b, at, "data")) {
            if (!haveFormat) return platform::Error{clip->name + ": data before the format chunk"};
            // An odd last byte is dropped by the division. The first data chunk ends the decoding;
            // whatever follows it is not looked at.
            clip->samples.resize(size / 2);
            for (std::size_t i = 0; i < clip->samples.size(); ++i)
                clip->samples[i] = static_cast<std::int16_t>(Get16(b, body + 2 * i));
            return AudioClipRef(std::move(clip));
        }
        // Chunks of other kinds are skipped this way too. One at 12 with size 5 has its body at
        // 20, and the next chunk starts at 26, not 25.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    return platform::Error{clip->name + ": no sound data"};
}

platform::Expected<void> Wav::WriteFile(const std::filesystem::path& file, const AudioClip& clip) {
    std::error_code ec;
    // An error here is not reported on its own: if the folder is missing, opening the temporary
    // file fails and the write check below answers.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const auto bytes = Encode(clip);
    const auto temp = std::filesystem::path(file).concat(".part");
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            return platform::Error{"could not write " + temp.string()};
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // The message is built before the clean-up, because remove reuses ec and would overwrite
        // the reason.
        platform::Error error{"could not move " + temp.string() + " into place: " + ec.message()};
        std::filesystem::remove(temp, ec);
        return error;
    }
    return {};
}

platform::Expected<AudioClipRef> Wav::ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return platform::Error{"could not open " + file.string()};
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The clip is named after the file without folder or extension: "sounds/click.wav" becomes
    // "click".
    return Decode(bytes, file.stem().string());
}

}  // namespace engine
