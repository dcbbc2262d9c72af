#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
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
      : options_(options), window_(window), folder_(std::move(folder)) {}

  bool take_event(const MediaEvent& event) override;  // leaves F12 to later stages, as the other hot keys do
  void draw(const FrameView& view) override;

  bool recording() const { return recorder_ != nullptr; }

 private:
  const Options& options_;
  const Sdl_Gl_Window& window_;
  std::filesystem::path folder_;
  std::unique_ptr<AviRecorder> recorder_;
  std::vector<std::uint8_t> frame_;  // the read-back of the drawn frame
};
