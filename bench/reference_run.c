/* The least a program can do for the terminal work of one zvalue run, as a yardstick for the
 * run's own cost: open /dev/tty, character mode without echo, clear the screen, two prompts
 * each answered by a line with echo and Backspace, a fixed result row, one key, the settings
 * restored. No number is read or computed. */
#include <fcntl.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static int tty;

static void put(const char* text) {
  if (write(tty, text, strlen(text)) < 0) _exit(1);
}

static void readLine(void) {
  int length = 0;
  for (;;) {
    unsigned char key;
    if (read(tty, &key, 1) != 1) _exit(1);
    if (key == '\r' || key == '\n') break;
    if ((key == 127 || key == 8) && length > 0) {
      --length;
      put("\b \b");
    } else if (key >= 32 && key != 127 && length < 126) {
      ++length;
      if (write(tty, &key, 1) < 0) _exit(1);
    }
  }
  put("\r\n");
}

int main(void) {
  tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (tty < 0) return 2;
  struct termios saved, raw;
  tcgetattr(tty, &saved);
  raw = saved;
  raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~(IXON | ICRNL);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(tty, TCSANOW, &raw);
  put("\x1b[H\x1b[2J");
  put("\xd0\x92\xd0\xb2\xd0\xb5\xd0\xb4\xd0\xb8\xd1\x82\xd0\xb5 betta= ");
  readLine();
  put("\xd0\x92\xd0\xb2\xd0\xb5\xd0\xb4\xd0\xb8\xd1\x82\xd0\xb5 c= ");
  readLine();
  put("z= -85.31\r\n");
  unsigned char key;
  if (read(tty, &key, 1) != 1) return 1;
  tcsetattr(tty, TCSANOW, &saved);
  return 0;
}
