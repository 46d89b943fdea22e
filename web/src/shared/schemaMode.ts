// The schemas check without compiling code at run time: the page policy admits no evaluation of
// script text, and the library's probe for it would be reported as a policy violation.
import { z } from 'zod';

z.config({ jitless: true });
