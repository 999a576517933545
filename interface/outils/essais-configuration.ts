// Test set-up shared by every unit test file. A screen test waits for what the user would see;
// on a build machine busy with other jobs a save through the store and its journal can take
// more than the default second, so the waits and the per-test limit leave room for that.
import { configure } from '@testing-library/dom';

configure({ asyncUtilTimeout: 5000 });
