# cmake -DINPUT=FILE -DOUTPUT=FILE -P crlf.cmake: OUTPUT is INPUT with every line ended by CR LF.
# windmc copies the line ends of its input into the texts, and Event Viewer ends lines with CR LF.
file(READ "${INPUT}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
