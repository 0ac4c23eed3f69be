// Exceptions: throw and catch, finally parts, the built-in errors and their numbers.
var log = [];
function risky(kind) {
    switch (kind) {
    case 0: return "fine";
    case 1: throw "a text";
    case 2: throw new Error(7, "an error");
    case 3: return undefinedName;
    case 4: return null.member;
    default: throw { code: kind };
    }
}
function attempt(kind) {
    try {
        log.push(risky(kind));
    } catch (e) {
        log.push(typeof e == "object" && e != null ? (e.message || e.name || e.code) : e);
    } finally {
        log.push("f" + kind);
    }
}
attempt(0);
attempt(1);
attempt(2);
attempt(3);
attempt(4);
attempt(5);
function deep(n) { return deep(n + 1); }
try {
    deep(0);
} catch (e) {
    log.push("deep " + (e.number == -2063597281));
}
var rethrown;
try {
    try { throw new Error(8, "inner"); } finally { log.push("inner finally"); }
} catch (e) {
    rethrown = e instanceof Error && e.message == "inner";
}
log.join(",") + " " + rethrown
