include "lib.js";
libf(5) + "é"
