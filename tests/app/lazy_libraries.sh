#!/usr/bin/env bash
# What only some actions need is opened when first used: a start must not load it.
set -u
program="$1"
loaded="$(ldd "$program")" || { echo "ldd failed on $program"; exit 1; }
status=0
for library in libQt6Pdf libQt6PrintSupport libQt6TextToSpeech libQt6Network libcurl libxlsxwriter libminizip libqrencode libcrypto; do
  if grep -q "$library" <<<"$loaded"; then
    echo "the program loads $library at start"; status=1
  fi
done
for module in veltaro_pdf_reader veltaro_print veltaro_speech; do
  [ -f "$(dirname "$program")/$module.so" ] || { echo "no $module.so beside the program"; status=1; }
done
[ "$status" -eq 0 ] && echo "nothing loaded before its first use"
exit "$status"
