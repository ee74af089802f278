#!/usr/bin/env bash
# Players we did not write read the recordings that avi_tests made: ffmpeg decodes each to the end
# without an error, ffprobe counts every frame it lists, finds the audio track where there is one,
# and gives a duration within 5% of the time recorded (where one is given).
#   players.sh FOLDER   (FOLDER/expected.txt: file, frames, seconds, audio 0 or 1 on each line)
set -u
folder=$1
list=$folder/expected.txt
[[ -s $list ]] || { echo "no recordings listed in $list"; exit 1; }
command -v ffprobe >/dev/null || { echo "ffprobe is missing (scripts/setup installs ffmpeg)"; exit 1; }
failures=0
fail() { echo "FAIL $1: $2"; failures=$((failures + 1)); }

while read -r name frames seconds audio; do
  audio=${audio%$'\r'}
  file=$folder/$name
  [[ -f $file ]] || { fail "$name" "missing"; continue; }
  errors=$(ffmpeg -nostdin -v error -i "$file" -f null - 2>&1)
  [[ $? == 0 && -z $errors ]] || fail "$name" "ffmpeg: $errors"
  decoded=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$file")
  [[ $decoded == "$frames" ]] || fail "$name" "$decoded frames decoded, $frames written"
  tracks=$(ffprobe -v error -select_streams a -show_entries stream=codec_name -of csv=p=0 "$file")
  if [[ $audio == 1 ]]; then
    [[ $tracks == pcm_s16le ]] || fail "$name" "audio track: '$tracks'"
  else
    [[ -z $tracks ]] || fail "$name" "an audio track it should not have: $tracks"
  fi
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$file")
  awk -v d="$duration" -v e="$seconds" 'BEGIN { exit !(e == 0 || (d != "" && (d - e) <= e * 0.05 && (e - d) <= e * 0.05)) }' ||
    fail "$name" "lasts $duration s, recorded $seconds s"
  echo "ok $name: $decoded frames, audio ${tracks:-none}, $duration s"
done <"$list"
exit $((failures > 0))
