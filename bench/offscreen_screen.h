#pragma once
// The offscreen platform's own screen is 800 x 600, which would shrink the maximised window
// and the diagram it shows. Before the QApplication is made, this describes a screen of the
// given size to that platform (unless QT_QPA_PLATFORM already chooses one), so that a
// measured view is as large as a user's.
namespace kvx::bench {

class OffscreenScreen {
 public:
  OffscreenScreen(int width, int height);
  ~OffscreenScreen();
  OffscreenScreen(const OffscreenScreen&) = delete;
  OffscreenScreen& operator=(const OffscreenScreen&) = delete;

 private:
  char path_[64] = "";  // the platform's configuration file, removed again at the end
};

}  // namespace kvx::bench
