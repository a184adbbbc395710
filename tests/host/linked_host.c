/* A host written in C that links tovira.dll at build time through its import library and the
 * public header, as a host developer's program would. It prints each result on a line. */
#include <stdio.h>

#include "tovira.h"

int main(void) {
  Print2dData();
  printf("TSCInit = %d\n", TSCInit());
  printf("LoadAddress = %d\n", LoadAddress() ? 1 : 0);
  Initconfigini("Driver|1|80|ALL|LPT1|4");
  printf("Add = %d\n", Add(2147483647, 1));
  printf("TSCWinPrintln = %d\n", TSCWinPrintln(10, 0, 28, 0, 2, 0, 0, "SimSun", "", 0.0));
  fflush(stdout);
  return 0;
}
