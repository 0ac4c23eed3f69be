var p = new DOMParser(), errors = [];
p.onParseError = function (parser, e) { errors.push(e.level + " " + e.line + ":" + e.column); };
var d = p.parseFromString("<list><item id='a'>one</item><item>two</item></list>", "text/xml");
var list = d.documentElement;
list.appendChild(d.createElement("item")).textContent = "three";
p.parseFromString("<list><item></list>", "text/xml");
list.childNodes.length + " items, " + d.getElementById("a").textContent + "; " + errors[0]
