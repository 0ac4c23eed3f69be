switch (x) { case 1: a(); break; case "b": default: d(); }
try { throw 1 } catch (e) { e } finally { f() }
with (o) { p = q }
label: for (let i = 0; i < 3; i++) { if (i) continue label; }