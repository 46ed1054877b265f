#include <juce_audio_processors/juce_audio_processors.h>
#include <cstdio>
int main(int argc, char** argv) {
  juce::ScopedJuceInitialiser_GUI init;
  juce::VST3PluginFormat format;
  juce::OwnedArray<juce::PluginDescription> descs;
  format.findAllTypesForFile(descs, argc > 1 ? argv[1] : "");
  std::printf("%d\n", descs.size());
  for (auto* d : descs) std::printf("%s | %s | %s | %d %d\n", d->name.toRawUTF8(), d->manufacturerName.toRawUTF8(), d->category.toRawUTF8(), d->numInputChannels, d->numOutputChannels);
}
