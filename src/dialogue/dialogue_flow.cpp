// Entry point of zvalue. The dialogue is not assembled yet: this build only says so.
#include <cstdio>

int main() {
  std::fputs("zvalue: the dialogue is not built yet; this binary is not the calculator\n", stderr);
  return 2;
}
