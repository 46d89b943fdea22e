#pragma once
// The X server's pointer, moved and pressed as a person would (through XTest), so the engine sees
// real input; kept apart because Xlib's macros clash with other headers.
namespace quorin::testing {

class XPointer {
 public:
  XPointer();
  ~XPointer();
  XPointer(const XPointer&) = delete;
  XPointer& operator=(const XPointer&) = delete;

  bool open() const { return display_ != nullptr; }
  void move_to(int x, int y);
  void click(int button);

 private:
  void* display_;
};

}  // namespace quorin::testing
