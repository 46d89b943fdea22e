;; A stand-in noise engine with the DeepFilterNet engine's exports: 480-sample frames, output = input / 2.
;; A model whose first byte is 0xEE makes every frame come out as NaN.
(module
  (memory (export "memory") 2)
  (global $heap (mut i32) (i32.const 1024))
  (global $states (mut i32) (i32.const 0))
  (global $poison (mut i32) (i32.const 0))
  (func (export "__wbindgen_malloc") (param $size i32) (param $align i32) (result i32)
    (local $p i32)
    global.get $heap
    local.set $p
    global.get $heap
    local.get $size
    i32.add
    i32.const 15
    i32.add
    i32.const -16
    i32.and
    global.set $heap
    (block $fits
      global.get $heap
      memory.size
      i32.const 16
      i32.shl
      i32.le_u
      br_if $fits
      global.get $heap
      memory.size
      i32.const 16
      i32.shl
      i32.sub
      i32.const 16
      i32.shr_u
      i32.const 1
      i32.add
      memory.grow
      drop)
    local.get $p)
  (func (export "df_create") (param $ptr i32) (param $len i32) (param $atten f32) (result i32)
    local.get $len
    i32.eqz
    if
      unreachable
    end
    local.get $ptr
    i32.load8_u
    i32.const 0xEE
    i32.eq
    global.set $poison
    global.get $states
    i32.const 1
    i32.add
    global.set $states
    global.get $states)
  (func (export "df_get_frame_length") (param i32) (result i32)
    i32.const 480)
  (func (export "df_process_frame") (param $h i32) (param $in i32) (param $out i32) (result f32)
    (local $i i32)
    (loop $each
      local.get $out
      local.get $i
      i32.const 2
      i32.shl
      i32.add
      local.get $in
      local.get $i
      i32.const 2
      i32.shl
      i32.add
      f32.load
      f32.const 0.5
      f32.mul
      global.get $poison
      if (param f32) (result f32)
        drop
        f32.const nan
      end
      f32.store
      local.get $i
      i32.const 1
      i32.add
      local.tee $i
      i32.const 480
      i32.lt_u
      br_if $each)
    f32.const 0)
  (func (export "df_set_atten_lim") (param i32 f32))
  (func (export "df_set_post_filter_beta") (param i32 f32)))
