// Audio files through libsndfile, read and written as 32-bit float frames.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>

class AudioReader {
 public:
  // Opens a file; throws Failure(exitInput) if it cannot be read or its format is unknown.
  explicit AudioReader(const std::string& path);
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;
  ~AudioReader();

  int channels() const { return info_.channels; }
  int rate() const { return info_.samplerate; }
  int64_t frames() const { return info_.frames; }
  int format() const { return info_.format; }
  // Reads up to `frames` interleaved frames; returns how many were read.
  int64_t read(float* interleaved, int64_t frames);

 private:
  std::string path_;
  SF_INFO info_{};
  SNDFILE* file_ = nullptr;
};

class AudioWriter {
 public:
  // Creates a file; throws Failure(exitOutput). `name` is the path named in messages.
  AudioWriter(const std::string& path, const std::string& name, int format, int channels, int rate);
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;
  ~AudioWriter();

  void write(const float* interleaved, int64_t frames);
  // Flushes and closes; throws Failure(exitOutput) if the data did not reach the file.
  void close();

 private:
  std::string name_;
  SNDFILE* file_ = nullptr;
};

// The libsndfile format for an output: the input's, unless the output's file
// name extension names another container (then the input's sample type if that
// container takes it, otherwise the container's usual one).
int outputFormat(const std::string& path, int inputFormat, int channels);

// "WAV 16-bit", "FLAC 24-bit", "AIFF float" ...
std::string formatName(int format);
