/*
 * Moves audio between files and interleaved float buffers through libsndfile, turning library
 * failures into Failure with the exit code for input or output. A reader or writer owns its handle
 * from construction on; the writer's close() must be the last call, since after it the handle is
 * null and only the destructor may follow. outputFormat picks the format for a writer from the
 * output's extension and the reader's format, and formatName turns such a value into text for
 * messages and summaries.
 */
#include "tools/render/audio_file.h"

#include <cctype>

#include "tools/render/errors.h"

AudioReader::AudioReader(const std::string& path) : path_(path) {
  file_ = sf_open(path.c_str(), SFM_READ, &info_);
  if (!file_) throw Failure(exitInput, "cannot read " + path + ": " + sf_strerror(nullptr));
  if (info_.channels < 1 || info_.samplerate < 1) {
    // A destructor does not run for an object whose constructor throws, so the handle is closed
    // here first.
    sf_close(file_);
    file_ = nullptr;
    throw Failure(exitInput, "cannot read " + path + ": no channels or no sample rate");
  }
}

AudioReader::~AudioReader() {
  if (file_) sf_close(file_);
}

int64_t AudioReader::read(float* interleaved, int64_t frames) {
  const sf_count_t got = sf_readf_float(file_, interleaved, frames);
  // Fewer frames than asked for is how the end of the file shows; it counts as a failure only when
  // libsndfile also has an error set.
  if (got < 0 || (got < frames && sf_error(file_) != SF_ERR_NO_ERROR))
    throw Failure(exitInput, "cannot read " + path_ + ": " + sf_strerror(file_));
  return got;
}

AudioWriter::AudioWriter(const std::string& path, const std::string& name, int format, int channels, int rate)
    : name_(name) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  if (!sf_format_check(&info))
    throw Failure(exitOutput, "cannot write " + name + ": " + formatName(format) + " does not take " +
                                  std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz");
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file_) throw Failure(exitOutput, "cannot write " + name + ": " + sf_strerror(nullptr));
  // Integer formats clip instead of wrapping around when the filter boosts.
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioWriter::~AudioWriter() {
  if (file_) sf_close(file_);
}

void AudioWriter::write(const float* interleaved, int64_t frames) {
  if (sf_writef_float(file_, interleaved, frames) != frames)
    throw Failure(exitOutput, "cannot write " + name_ + ": " + sf_strerror(file_));
}

void AudioWriter::close() {
  SNDFILE* f = file_;
  // Cleared before the close, so the destructor does not close the handle again when the throw
  // below unwinds.
  file_ = nullptr;
  if (sf_close(f) != 0) throw Failure(exitOutput, "cannot write " + name_ + ": " + sf_strerror(nullptr));
}

namespace {

struct Container {
  const char* extension;
  int major;
  int usualSubtype;
};

constexpr Container containers[] = {
    {"wav", SF_FORMAT_WAV, SF_FORMAT_FLOAT},   {"wave", SF_FORMAT_WAV, SF_FORMAT_FLOAT},
    {"w64", SF_FORMAT_W64, SF_FORMAT_FLOAT},   {"flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_24},
    {"aif", SF_FORMAT_AIFF, SF_FORMAT_FLOAT},  {"aiff", SF_FORMAT_AIFF, SF_FORMAT_FLOAT},
    {"aifc", SF_FORMAT_AIFF, SF_FORMAT_FLOAT}, {"caf", SF_FORMAT_CAF, SF_FORMAT_FLOAT},
    {"au", SF_FORMAT_AU, SF_FORMAT_FLOAT},     {"ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
    {"oga", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
};

const Container* containerOf(const std::string& path) {
  const size_t dot = path.find_last_of('.'), slash = path.find_last_of('/');
  // A dot before the last slash belongs to a folder: "v1.2/take" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Container& c : containers)
    if (ext == c.extension) return &c;
  return nullptr;
}

}  // namespace

int outputFormat(const std::string& path, int inputFormat, int channels) {
  const Container* c = containerOf(path);
  // With an unknown extension or the same container, the input's format is kept whole, sample type
  // included.
  if (!c || c->major == (inputFormat & SF_FORMAT_TYPEMASK)) return inputFormat;
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = channels;
  info.format = c->major | (inputFormat & SF_FORMAT_SUBMASK);
  // 16-bit WAV to .flac gives 16-bit FLAC; float WAV to .flac fails the check, as FLAC has no
  // float samples, and becomes 24-bit.
  return sf_format_check(&info) ? info.format : c->major | c->usualSubtype;
}

std::string formatName(int format) {
  SF_FORMAT_INFO major{}, sub{};
  major.format = format & SF_FORMAT_TYPEMASK;
  sub.format = format & SF_FORMAT_SUBMASK;
  std::string text = sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof major) == 0 ? major.name : "?";
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &sub, sizeof sub) == 0) text += std::string(" ") + sub.name;
  return text;
}
