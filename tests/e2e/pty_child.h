// In a child forked to run a program on a pseudo terminal: the terminal
// becomes its controlling terminal and its standard streams, as a shell
// would leave them.
#pragma once
#include <sys/ioctl.h>
#include <unistd.h>

namespace knuffix::e2e {

inline void TakeTerminal(int slave) {
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, 0);
  dup2(slave, 1);
  dup2(slave, 2);
  if (slave > 2) close(slave);
}

}  // namespace knuffix::e2e
