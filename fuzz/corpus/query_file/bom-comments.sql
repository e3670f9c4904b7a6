SELECT a <!-- one -->
FROM t <!-- unclosed
