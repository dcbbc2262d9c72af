#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/subsystem.h"
#include "record/avi_recorder.h"

struct Options;
class Sdl_Gl_Window;

// The recorder's part of the frame: F12 among the hot keys starts a recording of the window into the next free
// outputN.avi in `folder`, or completes the running one; in the capture stage, after the frame and its overlays are
// drawn, the frame is read back and appended as often as the 25 fps clock asks. Destroying it completes the file.
class Recording : public Subsystem {
 public:
  Recording(const Options& options, const Sdl_Gl_Window& window, std::filesystem::path folder)
      : _options(options), _window(window), _folder(std::move(folder)) {}

  bool take_event(const MediaEvent& event) override;  // leaves F12 to later stages, as the other hot keys do
  void draw(const FrameView& view) override;
  // While it records, every frame is drawn (the video has its own clock).
  bool fingerprint(const FrameView&, Fingerprint& f) override {
    f.add(recording());
    return !recording();
  }

  bool recording() const { return _recorder != nullptr; }

  // Shows a message on screen (the WORLD's message box): a recording that stopped by itself or could not start.
  std::function<void(const std::string&)> tell;

 private:
  const Options& _options;
  const Sdl_Gl_Window& _window;
  std::filesystem::path _folder;
  std::unique_ptr<AviRecorder> _recorder;
  std::vector<std::uint8_t> _frame;  // the read-back of the drawn frame
};
