/* xmp_render MODULE OUT.wav: one pass of MODULE's order list through libxmp
   into a WAV file, 44,100 Hz stereo 16-bit with linear interpolation, as the
   xmp command renders it (-i linear) but with nothing of a player's start-up
   around it. The file is written through a buffer as large as modplay's
   blocks, so that both pay the same for it. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <xmp.h>

enum { kRate = 44100, kBufferBytes = 256 * 1024 };

static void Put32(unsigned char* p, uint32_t v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
  p[2] = (unsigned char)(v >> 16);
  p[3] = (unsigned char)(v >> 24);
}

static void Header(unsigned char* h, uint32_t dataBytes) {
  memcpy(h, "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\0\0\0\0\0\0\0\0\x04\0\x10\0data", 40);
  Put32(h + 4, 36 + dataBytes);
  Put32(h + 24, kRate);
  Put32(h + 28, kRate * 4);
  Put32(h + 40, dataBytes);
}

int main(int argc, char** argv) {
  static char buffer[kBufferBytes];
  unsigned char header[44];
  if (argc != 3) {
    fprintf(stderr, "usage: xmp_render MODULE OUT.wav\n");
    return 2;
  }
  xmp_context context = xmp_create_context();
  if (xmp_load_module(context, argv[1]) != 0) {
    fprintf(stderr, "xmp_render: cannot load %s\n", argv[1]);
    return 1;
  }
  FILE* out = fopen(argv[2], "wb");
  if (!out) {
    perror(argv[2]);
    return 1;
  }
  setvbuf(out, buffer, _IOFBF, sizeof buffer);
  Header(header, 0);
  fwrite(header, 1, sizeof header, out);
  if (xmp_start_player(context, kRate, 0) != 0) {
    fprintf(stderr, "xmp_render: cannot start the player\n");
    return 1;
  }
  xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
  uint32_t bytes = 0;
  struct xmp_frame_info info;
  while (xmp_play_frame(context) == 0) {
    xmp_get_frame_info(context, &info);
    if (info.loop_count > 0) break;
    fwrite(info.buffer, 1, (size_t)info.buffer_size, out);
    bytes += (uint32_t)info.buffer_size;
  }
  Header(header, bytes);
  if (fseek(out, 0, SEEK_SET) != 0 || fwrite(header, 1, sizeof header, out) != sizeof header || fclose(out) != 0) {
    perror(argv[2]);
    return 1;
  }
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);
  return 0;
}
