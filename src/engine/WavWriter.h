// WavWriter: a 16-bit stereo WAV file of float frames, converted with the
// same toPcm16 as the sound device gets.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace larkspin::engine {

class WavWriter {
 public:
  // Null when the file cannot be created.
  [[nodiscard]] static std::unique_ptr<WavWriter> create(const std::string& path, std::uint32_t rate);
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();

  // Appends interleaved stereo frames; false on a write error.
  [[nodiscard]] bool write(std::span<const float> frames);
  // Completes the header and closes the file; false on an error.
  [[nodiscard]] bool finish();

 private:
  struct File;
  explicit WavWriter(std::unique_ptr<File> file);

  std::unique_ptr<File> file_;
  std::vector<std::int16_t> pcm_;
};

}  // namespace larkspin::engine
