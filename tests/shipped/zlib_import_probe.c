/* Imports zlib1.dll on purpose, so that the import check is seen to refuse a DLL Windows lacks. */
#include <zlib.h>

int main(void) { return zlibVersion()[0] == '\0'; }
