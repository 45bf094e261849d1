# Builds a rigged humanoid in Blender the way a person would (limbs from primitives, one joined
# mesh, an armature, automatic weights, a painted texture and plain colours) and exports it with
# Blender's own glTF exporter. The bones keep Blender's default names ("Bone", "Bone.001", ...)
# unless --named is given, so the import must map them by the skeleton's shape. --dense makes
# the limbs and head far finer (948,424 triangles), past what an archive holds.
#   blender -b --factory-startup --python make_suite_humanoid.py -- OUT.glb [--named] [--dense]
# (Debian: blender and python3-numpy). It prints which default name each bone got.
import bpy, sys, math
from mathutils import Vector

args = sys.argv[sys.argv.index("--") + 1:]
out = args[0]
default_names = "--named" not in args
dense = "--dense" in args
bpy.ops.wm.read_factory_settings(use_empty=True)

# Skeleton, Blender units (metres), Z up, facing -Y; left side at +X.
joints = {
    "hips": ((0, 0, 0.95), (0, 0, 1.05), None),
    "spine": ((0, 0, 1.05), (0, 0, 1.25), "hips"),
    "chest": ((0, 0, 1.25), (0, 0, 1.45), "spine"),
    "neck": ((0, 0, 1.45), (0, 0, 1.55), "chest"),
    "head": ((0, 0, 1.55), (0, 0, 1.78), "neck"),
}
for side, s in (("L", 1), ("R", -1)):
    joints.update({
        f"shoulder.{side}": ((s * 0.03, 0, 1.42), (s * 0.18, 0, 1.42), "chest"),
        f"upper_arm.{side}": ((s * 0.18, 0, 1.42), (s * 0.46, 0, 1.42), f"shoulder.{side}"),
        f"forearm.{side}": ((s * 0.46, 0, 1.42), (s * 0.72, 0, 1.42), f"upper_arm.{side}"),
        f"hand.{side}": ((s * 0.72, 0, 1.42), (s * 0.82, 0, 1.42), f"forearm.{side}"),
        f"thigh.{side}": ((s * 0.1, 0, 0.95), (s * 0.1, 0, 0.52), "hips"),
        f"shin.{side}": ((s * 0.1, 0, 0.52), (s * 0.1, 0, 0.1), f"thigh.{side}"),
        f"foot.{side}": ((s * 0.1, 0, 0.1), (s * 0.1, -0.14, 0.03), f"shin.{side}"),
        f"toe.{side}": ((s * 0.1, -0.14, 0.03), (s * 0.1, -0.22, 0.03), f"foot.{side}"),
    })

arm_data = bpy.data.armatures.new("Armature")
rig = bpy.data.objects.new("Armature", arm_data)
bpy.context.collection.objects.link(rig)
bpy.context.view_layer.objects.active = rig
bpy.ops.object.mode_set(mode="EDIT")
for name, (head, tail, parent) in joints.items():
    b = arm_data.edit_bones.new(name)
    b.head, b.tail = head, tail
for name, (head, tail, parent) in joints.items():
    if parent:
        b = arm_data.edit_bones[name]
        b.parent = arm_data.edit_bones[parent]
        b.use_connect = (Vector(arm_data.edit_bones[parent].tail) - Vector(head)).length < 1e-6
bpy.ops.object.mode_set(mode="OBJECT")

# Materials: a painted texture for the body, plain colours for the rest.
img = bpy.data.images.new("skin", 64, 64)
px = []
for y in range(64):
    for x in range(64):
        stripe = (x // 8 + y // 8) % 2
        px += [0.9, 0.3 + 0.4 * stripe, 0.2, 1.0]
img.pixels = px
def textured():
    m = bpy.data.materials.new("Body")
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    tex = m.node_tree.nodes.new("ShaderNodeTexImage")
    tex.image = img
    m.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    return m
def coloured(name, rgb):
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    m.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (*rgb, 1)
    return m
body, trousers, skin = textured(), coloured("Trousers", (0.1, 0.15, 0.5)), coloured("Skin", (0.9, 0.7, 0.55))

parts = []
def limb(a, b, r, mat):
    a, b = Vector(a), Vector(b)
    d = b - a
    bpy.ops.mesh.primitive_cylinder_add(vertices=48 if dense else 10, radius=r, depth=d.length, location=(a + b) / 2)
    o = bpy.context.active_object
    o.rotation_mode = "QUATERNION"
    o.rotation_quaternion = Vector((0, 0, 1)).rotation_difference(d.normalized())
    bpy.ops.object.transform_apply(location=True, rotation=True, scale=True)
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.subdivide(number_cuts=25 if dense else 3)
    bpy.ops.object.mode_set(mode="OBJECT")
    bpy.ops.object.shade_smooth()
    o.data.materials.append(mat)
    parts.append(o)
limb((0, 0, 0.92), (0, 0, 1.47), 0.16, body)
limb((0, 0, 1.45), (0, 0, 1.56), 0.05, skin)
bpy.ops.mesh.primitive_uv_sphere_add(segments=64 if dense else 16, ring_count=40 if dense else 10, radius=0.12, location=(0, 0, 1.66))
bpy.context.active_object.data.materials.append(skin); parts.append(bpy.context.active_object)
for s in (1, -1):
    limb((s * 0.12, 0, 1.42), (s * 0.46, 0, 1.42), 0.05, body)
    limb((s * 0.46, 0, 1.42), (s * 0.72, 0, 1.42), 0.04, skin)
    limb((s * 0.72, 0, 1.42), (s * 0.82, 0, 1.42), 0.035, skin)
    limb((s * 0.1, 0, 0.95), (s * 0.1, 0, 0.52), 0.07, trousers)
    limb((s * 0.1, 0, 0.52), (s * 0.1, 0, 0.08), 0.055, trousers)
    limb((s * 0.1, 0.03, 0.04), (s * 0.1, -0.2, 0.04), 0.04, skin)

bpy.ops.object.select_all(action="DESELECT")
for o in parts: o.select_set(True)
bpy.context.view_layer.objects.active = parts[0]
bpy.ops.object.join()
mesh = bpy.context.active_object
mesh.name = "Body"
# UVs for the textured parts.
bpy.ops.object.mode_set(mode="EDIT")
bpy.ops.mesh.select_all(action="SELECT")
bpy.ops.uv.smart_project()
bpy.ops.object.mode_set(mode="OBJECT")

mesh.select_set(True); rig.select_set(True)
bpy.context.view_layer.objects.active = rig
bpy.ops.object.parent_set(type="ARMATURE_AUTO")

if default_names:
    for i, b in enumerate(arm_data.bones):
        old = b.name
        b.name = "Bone" if i == 0 else "Bone.%03d" % i
        print("rename", b.name, old)
bpy.ops.export_scene.gltf(filepath=out, export_format="GLB", export_skins=True, export_animations=False)
print("wrote", out, len(mesh.data.polygons), "faces")
