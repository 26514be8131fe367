//! A bounded stack: exercises the corners of the Rust lexer.
#![allow(dead_code)]

use std::collections::HashMap;
use std::fmt::{self, Display};

/// A stack that refuses to grow past its capacity.
#[derive(Debug, Clone, PartialEq)]
pub struct Stack<T> {
    items: Vec<T>,
    capacity: usize,
}

/** An error of the stack. */
#[deprecated(since = "0.2.0", note = "use `Shape::area` [instead]")]
#[cfg_attr(feature = "serde",
           derive(serde::Serialize))]
#[derive(Debug)]
pub enum StackError {
    Full { capacity: usize },
    Empty,
}

pub trait Describe {
    fn describe(&self) -> String;
}

impl<T: Display> Stack<T> {
    pub const DEFAULT: usize = 16;

    pub fn new(capacity: usize) -> Self {
        Self { items: Vec::with_capacity(capacity), capacity }
    }

    pub fn push(&mut self, item: T) -> Result<(), StackError> {
        if self.items.len() >= self.capacity {
            return Err(StackError::Full { capacity: self.capacity });
        }
        self.items.push(item);
        Ok(())
    }

    pub fn pop(&mut self) -> Option<T> {
        self.items.pop()
    }
}

impl fmt::Display for StackError {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            StackError::Full { capacity } => write!(f, "full at {}", capacity),
            StackError::Empty => write!(f, "empty"),
        }
    }
}

fn longest<'a>(a: &'a str, b: &'a str) -> &'a str {
    if a.len() > b.len() { a } else { b }
}

fn numbers() -> f64 {
    let dec = 1_000_000u32;
    let hex = 0xFF_u8;
    let oct = 0o755;
    let bin = 0b1010_1010i64;
    let float = 3.14_f64;
    let exp = 6.022e23;
    let neg = 1e-9f32;
    let range = 0..10;
    let method = 5.max(3);
    let tuple = (1, 2).0;
    dec as f64 + float + exp + method as f64
}

fn strings() {
    let plain = "plain \"quoted\" \t\n \u{1F600}";
    let raw = r"C:\path\no\escapes";
    let hashes = r#"raw with "quotes" inside"#;
    let more = r##"even "# stays"##;
    let bytes = b"bytes \x00";
    let raw_bytes = br"raw bytes";
    let multi = "first line
second line";
    let c = 'x';
    let esc = '\'';
    let uni = '\u{e9}';
    let byte = b'a';
    println!("{} {} {} {} {:?}", plain, raw, hashes, more, bytes);
    let _ = (raw_bytes, multi, c, esc, uni, byte);
}

/* A block comment /* with a nested one */ still a comment */
fn control(values: &[i32]) -> i32 {
    let mut sum = 0;
    'outer: for v in values.iter() {
        loop {
            if *v < 0 {
                continue 'outer;
            }
            break;
        }
        sum += v;
    }
    while sum > 100 {
        sum /= 2;
    }
    let map: HashMap<&str, i32> = HashMap::new();
    let closure = |x: i32| -> i32 { x * 2 };
    match sum {
        0 => 0,
        n if n < 0 => -n,
        _ => closure(sum),
    }
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn push_and_pop() {
        let mut s = Stack::new(1);
        assert!(s.push(1).is_ok());
        assert_eq!(s.pop(), Some(1));
    }
}

async fn fetch() -> Result<(), Box<dyn std::error::Error>> {
    unsafe { std::ptr::null::<u8>().read() };
    Ok(())
}
