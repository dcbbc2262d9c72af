#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/participant.h"
#include "record/avi_recorder.h"

struct Options;
class Sdl_Gl_Window;

// The recorder's part of the frame: F12 among the hot keys starts a recording of the window into the next free
// outputN.avi in `folder`, or completes the running one. At a frame's start the 25 fps clock says how often this
// frame goes into the video; in the capture stage, after the frame and its overlays are drawn, a frame that is due
// is read back; after the frame it is appended (and a recording that fails stops and says why). Destroying it
// completes the file.
class Recording : public Participant {
 public:
  Recording(const Options& options, const Sdl_Gl_Window& window, std::filesystem::path folder)
      : _options(options), _window(window), _folder(std::move(folder)) {}

  bool take_event(const MediaEvent& event) override;  // leaves F12 to later stages, as the other hot keys do
  void frame_start(const FrameView& view) override;
  void draw(const FrameView& view) const override;
  void frame_end(const FrameView& view) override;
  // While it records, every frame is drawn (the video has its own clock).
  bool fingerprint(const FrameView&, Fingerprint& f) const override {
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
  int _copiesDue = 0;  // how often this frame goes into the video (0: not read back)
  // Where the capture stage reads the drawn frame back to: the frame's output, which no draw reads.
  mutable std::vector<std::uint8_t> _frame;
  mutable std::size_t _frameStride = 0;
};
