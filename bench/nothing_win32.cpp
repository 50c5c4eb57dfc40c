// The program that measured starts under wine hand to the shell: it ends at
// once, so that what is measured is the start, not the program started.

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
