/* What a second user plants beside a copy of the program: a library that
   passes for the window module (with the program's own stamp) and for an
   image plug-in. Loaded, it leaves a mark in the file that
   NURA_PLANTED_MARKER names. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const char NuraModuleStamp_window[] = NURA_BUILD_STAMP;

__attribute__((constructor)) static void LeaveMark(void) {
  const char* marker = getenv("NURA_PLANTED_MARKER");
  if (!marker) return;
  FILE* file = fopen(marker, "a");
  if (file) {
    fputs("planted code ran\n", file);
    fclose(file);
  }
}

int NuraWindowMain(int argc, char** argv) {
  (void)argc;
  (void)argv;
  puts("planted window module");
  return 0;
}

int GetPluginInfo(int number, char* buffer, int length) {
  const char* texts[] = {"00IN", "planted", "*.tiny", "planted"};
  if (number < 0 || number > 3 || length <= 0) return 0;
  strncpy(buffer, texts[number], (size_t)length);
  buffer[length - 1] = 0;
  return (int)strlen(buffer);
}
