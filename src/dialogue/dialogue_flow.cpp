// The program zvalue: for now only a placeholder entry point while the console is being built.
#include <unistd.h>

int main() {
  static constexpr char kMessage[] = "zvalue: not the calculator yet\n";
  (void)!write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  return 2;
}
