// ruleshift inside this process, for ES modules: the one implementation is
// CommonJS (lib/api.js), so that require("ruleshift") has it too.
import api from "./api.js";

export const { convert, convertSync } = api;
