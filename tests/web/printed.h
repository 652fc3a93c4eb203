// What a piece of code prints on standard output, for the pages' tests.
#pragma once
#include <cstdio>
#include <string>
#include <unistd.h>

template <typename Fn>
std::string Printed(Fn fn) {
  fflush(stdout);
  FILE* f = tmpfile();
  int saved = dup(1);
  dup2(fileno(f), 1);
  fn();
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string text;
  rewind(f);
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}
