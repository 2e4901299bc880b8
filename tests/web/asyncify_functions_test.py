"""web/asyncify_functions.py on a small module of every kind of call: which
functions it finds can sleep, and that its check fails when Asyncify left
one of them as it was. Needs binaryen (wasm-as, wasm-opt, wasm-dis).
Run with `python3 -m unittest discover -s tests/web -p '*_test.py'`."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '../../web'))
import asyncify_functions  # noqa: E402

TOOL = os.path.join(os.path.dirname(__file__), '../../web/asyncify_functions.py')

# Slot 1 sleeps; slot 2 has its signature and does not; slot 3 reaches slot
# 1 through an exception's invoke_vi; slot 4, of slot 3's signature, reaches
# only slot 2. An indirect call of a signature with a sleeping function in
# the table can sleep, one of another signature cannot.
MODULE = '''
(module
  (type $v (func))
  (type $vi (func (param i32)))
  (type $vj (func (param i64)))
  (import "env" "web_sleep" (func $web_sleep (param f64)))
  (import "env" "invoke_vi" (func $invoke_vi (param i32 i32)))
  (import "env" "invoke_v" (func $invoke_v (param i32)))
  (memory 1)
  (table 8 funcref)
  (elem (i32.const 1) $wait.1 $draw $handler $quiet $leaf_j)
  (export "main" (func $main))
  (func $wait.1 (type $vi) (call $web_sleep (f64.const 1)))
  (func $draw (type $vi) (nop))
  (func $handler (type $v) (call $invoke_vi (i32.const 1) (i32.const 0)))
  (func $quiet (type $v) (call $invoke_vi (i32.const 2) (i32.const 0)))
  (func $leaf_j (type $vj) (nop))
  (func $through_pointer (param $slot i32) (call_indirect (type $vi) (i32.const 0) (local.get $slot)))
  (func $other_signature (param $slot i32) (call_indirect (type $vj) (i64.const 0) (local.get $slot)))
  (func $invoke_of_pointer (param $slot i32) (call $invoke_v (local.get $slot)))
  (func $caller (call $through_pointer (i32.const 1)))
  (func $main (type $v)
    (call $caller)
    (call $draw (i32.const 0))
    (call $other_signature (i32.const 5))
    (call $quiet))
)
'''
SLEEPING = {'wait.1', 'handler', 'through_pointer', 'invoke_of_pointer', 'caller', 'main'}


class AsyncifyFunctionsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.plain = self.path('plain.wasm')
        with open(self.path('module.wat'), 'w') as f:
            f.write(MODULE)
        subprocess.run(['wasm-as', '-g', self.path('module.wat'), '-o', self.plain], check=True)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def asyncify(self, only, out):
        """The module through Asyncify as emcc runs it, keeping the names."""
        subprocess.run(['wasm-opt', '-g', self.plain, '-o', out, '--asyncify',
                        '--pass-arg=asyncify-imports@env.web_sleep,env.invoke_*',
                        '--pass-arg=asyncify-onlylist@' + ','.join(sorted(only))], check=True)

    def run_tool(self, *args):
        return subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True)

    def test_finds_the_functions_that_can_sleep_following_calls_through_the_table(self):
        self.assertEqual(asyncify_functions.read(self.plain).sleeping(), SLEEPING)
        listed = self.path('functions')
        self.assertEqual(self.run_tool('list', self.plain, listed).returncode, 0)
        with open(listed) as f:
            lines = f.read().split('\n')
        # '.' would reach binaryen as a space: a wildcard stands in.
        self.assertEqual(set(lines[:-1]), (SLEEPING - {'wait.1'}) | {'wait*1'} | set(asyncify_functions.THUNKS))

    def test_check_fails_naming_a_sleeping_function_asyncify_left_alone(self):
        module = self.path('missing.wasm')
        self.asyncify(SLEEPING - {'caller'}, module)
        result = self.run_tool('check', module)
        self.assertEqual(result.returncode, 1)
        self.assertIn('  caller\n', result.stderr)
        self.assertNotIn('  main\n', result.stderr)
        self.assertFalse(os.path.exists(module), 'the unchecked module is moved aside')
        self.assertTrue(os.path.exists(module + '.unchecked'))

    def test_check_passes_and_drops_the_names(self):
        module = self.path('complete.wasm')
        self.asyncify((SLEEPING - {'wait.1'}) | {'wait*1'}, module)
        with open(module, 'rb') as f:
            named = f.read()
        result = self.run_tool('check', module)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(module, 'rb') as f:
            stripped = f.read()
        # Only the names went: the rest is the same bytes, and a module still.
        self.assertIn(b'\x04name', named)
        self.assertNotIn(b'through_pointer', stripped)
        self.assertLess(len(stripped), len(named))
        self.assertIn(stripped[8:], named)
        subprocess.run(['wasm-dis', module, '-o', os.devnull], check=True)


if __name__ == '__main__':
    unittest.main()
