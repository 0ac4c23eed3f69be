include "../lib.js";
function b() { return libf(1) }
