# Writes the delivered settings file: two sections, keys in order, CR LF.
# cmake -DOUT=<path> -P example-ini.cmake
set(_lines
  "[Options]" "kolvo1=4" "kolvo2=20" "kolvo3=100" "kolvo4=2" "kolvo5=4"
  "[Options_1]" "V_kub=40" "V_vod=4" "S_dr=2.74" "P_dr=15")
set(_text "")
foreach(_l ${_lines})
  string(APPEND _text "${_l}\r\n")
endforeach()
file(WRITE ${OUT} "${_text}")
