include "b.js";
function a() { return "a" + b() }
