// ruleshift inside this process, for ES modules: the one implementation is
// CommonJS (lib/api.cjs), so that require("ruleshift") has it too.
import api from "./api.cjs";

export const { convert, convertSync } = api;
